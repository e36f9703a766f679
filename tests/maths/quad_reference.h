// An independent reference for the maths library, in binary128 (__float128,
// 113-bit significand, the compiler's own software arithmetic: only + - * /).
// Plain Taylor series without tables, pi from its hexadecimal digits (not
// from the library's generated tables), ln 2 summed here, and Newton's
// method for asin. Relative error below 2^-104 for
//   sin, cos, tan: |x| < 2^50;  acos: [-1, 1];  exp2: every double.
#pragma once

namespace quad_reference {

using Quad = __float128;

Quad pi();
Quad sin(double x);
Quad cos(double x);
Quad tan(double x);
Quad acos(double x);
Quad exp2(double x);

// Taylor series for |r| < 1, exposed for checking constant tables.
Quad sinSeries(Quad r);
Quad cosSeries(Quad r);
Quad expSeries(Quad t);

// The bound the verdict below assumes for the reference's relative error.
constexpr double ERROR_BOUND = 0x1p-100;

enum class Verdict {
  CORRECTLY_ROUNDED,  // the exact value lies between the midpoints around `value`, with room for the reference's error
  WRONG,              // it lies beyond a midpoint, with room
  UNDECIDED,          // within ERROR_BOUND of a midpoint: this reference cannot tell
};

// Is `value` the double nearest to `reference` (a value with relative error ERROR_BOUND)?
Verdict judge(double value, Quad reference);

// Ulps of long double (64-bit significand) from `a` to `b`, for checking
// the reference against glibc's long double functions.
double longDoubleUlps(Quad a, long double b);

}  // namespace quad_reference
