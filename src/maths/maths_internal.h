// The double-double values that the functions of maths.h round to double,
// before that rounding: exposed for the tests, which measure their error.
// Finite arguments only; the special cases of maths.h are handled there.
#pragma once

#include "maths/double_double.h"

namespace maths::detail {

DoubleDouble sinDoubleDouble(double x);
DoubleDouble cosDoubleDouble(double x);

// sin and cos first try a quick value with a relative error below
// QUICK_ERROR, and return its rounding when every value that close rounds
// the same; only the rest (about one argument in a hundred) take the slow
// path. The bound: the corrections summed in double are at most 2^-12 of
// the result (2^-13 of sin c or cos c, and sin c can be half the result)
// with about five roundings, 2^-62.7; the parts left out add 2^-64; the
// bound leaves a factor 4 over that and 13 over the largest error measured.
constexpr double QUICK_ERROR = 0x1p-60;
DoubleDouble quickSinDoubleDouble(double x);
DoubleDouble quickCosDoubleDouble(double x);
DoubleDouble tanDoubleDouble(double x);
DoubleDouble acosDoubleDouble(double x);  // -1 < x < 1

// 2^x = value * 2^exponent, value in [2^-1/128, 2^(1 + 1/128)); -1076 < x < 1024.
struct ScaledDoubleDouble {
  DoubleDouble value;
  int exponent;
};
ScaledDoubleDouble exp2DoubleDouble(double x);

}  // namespace maths::detail
