// The transcendental functions of the show, the same bits on every platform.
//
// What: sin, cos, tan (radians), acos and exp2 of a double (exp2(y) is also
// pow(2, y), the only power the show takes).
// Accuracy: correctly rounded (round to nearest). Each value is evaluated in
// double-double arithmetic to a relative error below 2^-102 (measured below
// 2^-104) and rounded once, so a result could differ from the correctly
// rounded one only if the exact value lay within 2^-49 of an ulp of a
// midpoint between two doubles. In the tests, 4.4 million results compared
// with glibc differ in 5,184 places, each of them proven to be glibc's
// misrounding by an independent binary128 reference, which also finds
// every one of another 120,000 results correctly rounded. sin and cos first
// try a cheaper value (error below 2^-60) and keep it only when its rounding
// is certain. sin, cos and tan reduce any finite argument against 1,248
// stored bits of 2/pi, keeping more than 120 significant bits of the
// reduced argument, so huge arguments are as good as small ones.
// Why: the platforms' maths libraries differ in the last bit (Windows'
// runtime against glibc, for instance), and generated textures, meshes, the
// song and the frames must be the same everywhere. Only IEEE-754 basic
// operations (+ - * / sqrt, each rounded once) and exact helpers (fabs,
// floor, fmod, frexp, ldexp, integer arithmetic) are used inside, so any
// IEEE double platform computes the same bits. Measured: te_maths_print
// cross-built with mingw-w64 and run under Wine prints the same bits as on
// Linux for 150,000 arguments.
// Special values: sin/cos/tan of +-inf and NaN, acos outside [-1, 1] and of
// NaN, exp2 of NaN give the quiet NaN 0x7ff8000000000000 (never a payload
// or sign that depends on the processor); sin(-0) = tan(-0) = -0;
// exp2(-inf) = +0, exp2(+inf) = +inf, exp2 overflows to +inf at 1024 and
// rounds to nearest in the subnormal range. Floating-point exception flags
// are not specified.
// Speed (bench/maths): sin and cos about 50 ns a call, 100 ns beyond 2^20;
// tan, acos and exp2 100 to 250 ns; glibc's take 3 to 13 ns.
#pragma once

namespace maths {

double sin(double x);
double cos(double x);
double tan(double x);
double acos(double x);  // radians in [0, pi]
double exp2(double x);  // 2^x, equal to a correctly rounded pow(2, x)

}  // namespace maths
