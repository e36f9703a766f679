/*
 * Provides the matrix arithmetic behind the GL layer's fixed functions. Translation, scaling and
 * rotation right-multiply the given matrix, as glTranslate, glScale and glRotate do. It also
 * builds gluPerspective's projection, transforms points and normals, computes sphere-map texture
 * coordinates and keeps depth-bounded matrix stacks. Most code reads cells through at(row,
 * column), while perspectiveMatrix fills m by flat index, placing -1 at index 11 and the depth
 * term at 14.
 */
#include "gl_math.h"

#include <cmath>

namespace platform::web {

Matrix4 Matrix4::identity() {
  Matrix4 result;
  result.m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return result;
}

// Each cell of a·b is a row of a times a column of b. The row of a is read once and reused for all
// four columns.
Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 p;
  for (int row = 0; row < 4; ++row) {
    const float a0 = a.at(row, 0), a1 = a.at(row, 1), a2 = a.at(row, 2), a3 = a.at(row, 3);
    for (int column = 0; column < 4; ++column) {
      p.at(row, column) = a0 * b.at(0, column) + a1 * b.at(1, column) + a2 * b.at(2, column) + a3 * b.at(3, column);
    }
  }
  return p;
}

// Gives the same result as multiply(m, T) for a translation T. For example, the identity
// translated by (2, 3, 4) gets column 3 = (2, 3, 4, 1).
Matrix4 translated(const Matrix4& m, float x, float y, float z) {
  // Only the last column changes: m * T.
  Matrix4 result = m;
  for (int row = 0; row < 4; ++row) {
    result.at(row, 3) = m.at(row, 0) * x + m.at(row, 1) * y + m.at(row, 2) * z + m.at(row, 3);
  }
  return result;
}

// Scales columns 0 to 2 only, which equals m times diag(x, y, z, 1).
Matrix4 scaled(const Matrix4& m, float x, float y, float z) {
  Matrix4 result = m;
  for (int row = 0; row < 4; ++row) {
    result.at(row, 0) *= x;
    result.at(row, 1) *= y;
    result.at(row, 2) *= z;
  }
  return result;
}

// An axis with a single non-zero component becomes that unit axis whatever its length, and a
// negative component reverses the turn. For example, 90 degrees about (0, 0, -5) sends (1, 0, 0)
// to (0, -1, 0).
Matrix4 rotated(const Matrix4& m, float angleDegrees, float x, float y, float z) {
  const float radians = angleDegrees * static_cast<float>(M_PI / 180.0);
  const float s = std::sin(radians);
  const float c = std::cos(radians);
  Matrix4 r = Matrix4::identity();
  // Rotations about one coordinate axis get exact zeros and ones.
  if (x == 0.0f && y == 0.0f && z != 0.0f) {
    const float sign = z < 0.0f ? -1.0f : 1.0f;
    r.at(0, 0) = c;
    r.at(1, 1) = c;
    r.at(0, 1) = -s * sign;
    r.at(1, 0) = s * sign;
  } else if (x == 0.0f && z == 0.0f && y != 0.0f) {
    const float sign = y < 0.0f ? -1.0f : 1.0f;
    r.at(0, 0) = c;
    r.at(2, 2) = c;
    r.at(0, 2) = s * sign;
    r.at(2, 0) = -s * sign;
  } else if (y == 0.0f && z == 0.0f && x != 0.0f) {
    const float sign = x < 0.0f ? -1.0f : 1.0f;
    r.at(1, 1) = c;
    r.at(2, 2) = c;
    r.at(1, 2) = -s * sign;
    r.at(2, 1) = s * sign;
  } else {
    const float length = std::sqrt(x * x + y * y + z * z);
    // An axis shorter than 1e-4 leaves m unchanged instead of dividing by almost zero.
    if (length <= 1.0e-4f) return m;
    x /= length;
    y /= length;
    z /= length;
    const float oneMinusC = 1.0f - c;
    r.at(0, 0) = oneMinusC * x * x + c;
    r.at(0, 1) = oneMinusC * x * y - z * s;
    r.at(0, 2) = oneMinusC * z * x + y * s;
    r.at(1, 0) = oneMinusC * x * y + z * s;
    r.at(1, 1) = oneMinusC * y * y + c;
    r.at(1, 2) = oneMinusC * y * z - x * s;
    r.at(2, 0) = oneMinusC * z * x - y * s;
    r.at(2, 1) = oneMinusC * y * z + x * s;
    r.at(2, 2) = oneMinusC * z * z + c;
  }
  return multiply(m, r);
}

// Returns false without touching out when the depth range is zero, the half angle's sine is zero
// (a field of view of 0 or 360), or the aspect is zero. At 90 degrees and aspect 1 the cotangent
// is 1.
bool perspectiveMatrix(double fovYDegrees, double aspect, double zNear, double zFar, Matrix4& out) {
  const double radians = fovYDegrees / 2 * M_PI / 180;
  const double deltaZ = zFar - zNear;
  const double sine = std::sin(radians);
  if (deltaZ == 0 || sine == 0 || aspect == 0) return false;
  const double cotangent = std::cos(radians) / sine;
  double d[16] = {0};
  d[0] = cotangent / aspect;
  d[5] = cotangent;
  d[10] = -(zFar + zNear) / deltaZ;
  d[11] = -1;
  d[14] = -2 * zNear * zFar / deltaZ;
  for (int i = 0; i < 16; ++i) out.m[i] = static_cast<float>(d[i]);
  return true;
}

std::array<float, 4> transform(const Matrix4& m, const std::array<float, 4>& v) {
  std::array<float, 4> out{};
  for (int row = 0; row < 4; ++row) {
    out[row] = m.at(row, 0) * v[0] + m.at(row, 1) * v[1] + m.at(row, 2) * v[2] + m.at(row, 3) * v[3];
  }
  return out;
}

// The result is the inverse transpose of the upper 3x3, stored row by row as transformNormal reads
// it. A singular matrix gives all zeros, which turns every normal into zero.
std::array<float, 9> normalMatrix(const Matrix4& mv) {
  // Inverse of the upper 3x3 by cofactors (in double), then transposed.
  const double a = mv.at(0, 0), b = mv.at(0, 1), c = mv.at(0, 2);
  const double d = mv.at(1, 0), e = mv.at(1, 1), f = mv.at(1, 2);
  const double g = mv.at(2, 0), h = mv.at(2, 1), i = mv.at(2, 2);
  const double cofactorA = e * i - f * h, cofactorB = -(d * i - f * g), cofactorC = d * h - e * g;
  const double determinant = a * cofactorA + b * cofactorB + c * cofactorC;
  if (determinant == 0) return {};
  const double k = 1.0 / determinant;
  // inverse[r][c] = cofactor[c][r] / det; the transpose of the inverse is
  // cofactor[r][c] / det.
  return {static_cast<float>(cofactorA * k),       static_cast<float>(cofactorB * k),
          static_cast<float>(cofactorC * k),       static_cast<float>(-(b * i - c * h) * k),
          static_cast<float>((a * i - c * g) * k), static_cast<float>(-(a * h - b * g) * k),
          static_cast<float>((b * f - c * e) * k), static_cast<float>(-(a * f - c * d) * k),
          static_cast<float>((a * e - b * d) * k)};
}

std::array<float, 3> transformNormal(const std::array<float, 9>& n, const std::array<float, 3>& v) {
  return {n[0] * v[0] + n[1] * v[1] + n[2] * v[2], n[3] * v[0] + n[4] * v[1] + n[5] * v[2],
          n[6] * v[0] + n[7] * v[1] + n[8] * v[2]};
}

// Builds the eye-to-vertex unit vector u and reflects it about n, then takes coordinates r / m +
// 0.5. m is zero only when r is (0, 0, -1); that case returns the centre (0.5, 0.5).
std::array<float, 2> sphereMap(const std::array<float, 4>& eye, const std::array<float, 3>& n) {
  const float length = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
  const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
  const float u[3] = {eye[0] * inverse, eye[1] * inverse, eye[2] * inverse};
  const float twoNDotU = 2.0f * (n[0] * u[0] + n[1] * u[1] + n[2] * u[2]);
  const float r[3] = {u[0] - n[0] * twoNDotU, u[1] - n[1] * twoNDotU, u[2] - n[2] * twoNDotU};
  const float m = 2.0f * std::sqrt(r[0] * r[0] + r[1] * r[1] + (r[2] + 1.0f) * (r[2] + 1.0f));
  if (m == 0.0f) return {0.5f, 0.5f};
  return {r[0] / m + 0.5f, r[1] / m + 0.5f};
}

// push copies the top matrix. At maximumDepth_ it returns false and leaves the stack as it was.
bool MatrixStack::push() {
  if (depth() >= maximumDepth_) return false;
  stack_.push_back(stack_.back());
  return true;
}

// pop never removes the last matrix, so top() always has one to return.
bool MatrixStack::pop() {
  if (depth() <= 1) return false;
  stack_.pop_back();
  return true;
}

}  // namespace platform::web
