// Degree trigonometry of the scenes: every angle is written in degrees and
// converted with the single-precision DEG2RAD; the sine and cosine themselves
// are evaluated in double precision.
#pragma once

#include <cmath>

#include "render/vector3.h"

namespace scenes {

// sin(degrees * DEG2RAD), degrees already evaluated in double.
inline double sinDeg(double degrees) { return std::sin(degrees * static_cast<double>(DEG2RAD)); }
// cos(degrees * DEG2RAD), degrees already evaluated in double.
inline double cosDeg(double degrees) { return std::cos(degrees * static_cast<double>(DEG2RAD)); }

}  // namespace scenes
