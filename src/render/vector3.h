// Shared value types of the render toolkit.
// Values are stored in single precision; expressions are evaluated in double
// precision and rounded once when stored, as the generated content requires.
#pragma once

#include <cmath>

// Single-precision pi times single-precision 1/180, rounded to float: 0.017453294.
inline const float DEG2RAD = static_cast<float>(3.14159265358979323846f) * (1.0f / 180.0f);
// Float 180 divided by float pi: 57.295776.
inline const float RAD2DEG = 180.0f / 3.14159265358979323846f;

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Vector3() = default;
  Vector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

  void scale(float s) {
    x = static_cast<float>(static_cast<double>(x) * s);
    y = static_cast<float>(static_cast<double>(y) * s);
    z = static_cast<float>(static_cast<double>(z) * s);
  }
  // Summed z first, then y, then x, in double precision.
  double dot(const Vector3& v) const {
    return static_cast<double>(z) * v.z + static_cast<double>(y) * v.y + static_cast<double>(x) * v.x;
  }
  Vector3 cross(const Vector3& v) const {
    return Vector3(static_cast<float>(static_cast<double>(y) * v.z - static_cast<double>(z) * v.y),
                   static_cast<float>(static_cast<double>(z) * v.x - static_cast<double>(x) * v.z),
                   static_cast<float>(static_cast<double>(x) * v.y - static_cast<double>(y) * v.x));
  }
  double length() const {
    return std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z);
  }
  // Divides by the unrounded double length; a zero vector is not guarded.
  void normalize() {
    double l = length();
    x = static_cast<float>(x / l);
    y = static_cast<float>(y / l);
    z = static_cast<float>(z / l);
  }
};

// (1 - t) * a + t * b per component, in double, rounded once to float.
inline Vector3 lerp(const Vector3& a, const Vector3& b, float t) {
  double u = 1.0 - static_cast<double>(t);
  return Vector3(static_cast<float>(u * a.x + static_cast<double>(t) * b.x),
                 static_cast<float>(u * a.y + static_cast<double>(t) * b.y),
                 static_cast<float>(u * a.z + static_cast<double>(t) * b.z));
}

// A colour with four components, each nominally 0..1.
struct Color4 {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

// A point of the 640 x 480 overlay, origin top-left, y downwards.
struct Point2 {
  float x = 0.0f;
  float y = 0.0f;
};
