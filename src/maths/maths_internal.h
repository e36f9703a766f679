// The double-double values that the functions of maths.h round to double,
// before that rounding: exposed for the tests, which measure their error.
// Finite arguments only; the special cases of maths.h are handled there.
#pragma once

#include "maths/double_double.h"

namespace maths::detail {

DoubleDouble sinDoubleDouble(double x);
DoubleDouble cosDoubleDouble(double x);
DoubleDouble tanDoubleDouble(double x);
DoubleDouble acosDoubleDouble(double x);  // -1 < x < 1

// 2^x = value * 2^exponent, value in [2^-1/128, 2^(1 + 1/128)); -1076 < x < 1024.
struct ScaledDoubleDouble {
  DoubleDouble value;
  int exponent;
};
ScaledDoubleDouble exp2DoubleDouble(double x);

}  // namespace maths::detail
