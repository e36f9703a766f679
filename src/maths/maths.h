// The transcendental functions of the show, the same bits on every platform.
//
// What: sin, cos, tan (radians), acos and exp2 of a double (exp2(y) is also
// pow(2, y), the only power the show takes).
// Accuracy: correctly rounded (round to nearest) for every finite argument.
// Each value is evaluated in double-double arithmetic to a relative error
// below about 2^-99 and rounded once, so the result can differ from the
// correctly rounded one only when the exact value lies within 2^-46 of an
// ulp of a midpoint between two doubles; no such argument is known in the
// ranges the show uses, and none was found in the tests' millions of
// arguments. sin, cos and tan reduce any finite argument exactly (the bits of
// 2/pi are stored to 1,248 places), so huge arguments are as good as small.
// Why: the platforms' maths libraries differ in the last bit (Windows'
// runtime against glibc, for instance), and generated textures, meshes, the
// song and the frames must be the same everywhere. Only IEEE-754 basic
// operations (+ - * / sqrt, each rounded once) and exact helpers (floor,
// frexp, ldexp, integer arithmetic) are used inside, so any IEEE double
// platform computes the same bits.
// Special values: sin/cos/tan of +-inf and NaN, acos outside [-1, 1] and of
// NaN, exp2 of NaN give the quiet NaN 0x7ff8000000000000 (never a payload
// or sign that depends on the processor); sin(-0) = tan(-0) = -0;
// exp2(-inf) = +0, exp2(+inf) = +inf, exp2 overflows to +inf at 1024 and
// rounds to nearest in the subnormal range. Floating-point exception flags
// are not specified.
// Speed: roughly 2 to 5 times glibc's (see bench/maths).
#pragma once

namespace maths {

double sin(double x);
double cos(double x);
double tan(double x);
double acos(double x);  // radians in [0, pi]
double exp2(double x);  // 2^x, equal to a correctly rounded pow(2, x)

}  // namespace maths
