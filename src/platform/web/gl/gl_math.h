// Matrix and vertex arithmetic of the GL subset, the way fixed-function OpenGL
// does it: column-major float matrices (element [column * 4 + row]), the
// matrix stacks, gluPerspective's projection, the normal matrix and sphere-map
// texture coordinates. Plain CPU code, also built natively for the unit tests.
#pragma once

#include <array>
#include <vector>

namespace platform::web {

struct Matrix4 {
  std::array<float, 16> m{};  // column-major, as glLoadMatrixf takes it

  static Matrix4 identity();
  float& at(int row, int column) { return m[column * 4 + row]; }
  float at(int row, int column) const { return m[column * 4 + row]; }
};

// a * b (b applied to a vertex first), in float like the GL's own matrix code.
Matrix4 multiply(const Matrix4& a, const Matrix4& b);
// m * translation(x, y, z) etc.: what glTranslatef, glScalef and glRotatef do
// to the current matrix.
Matrix4 translated(const Matrix4& m, float x, float y, float z);
Matrix4 scaled(const Matrix4& m, float x, float y, float z);
// Angle in degrees about the axis (x, y, z), normalised; a zero axis leaves m.
Matrix4 rotated(const Matrix4& m, float angleDegrees, float x, float y, float z);
// gluPerspective's matrix, built in double and rounded to float as
// glMultMatrixd does. Degenerate arguments (zero aspect, zero depth range,
// zero field of view) return false and leave out untouched, as GLU does nothing.
bool perspectiveMatrix(double fovYDegrees, double aspect, double zNear, double zFar, Matrix4& out);

// out = m * (x, y, z, w).
std::array<float, 4> transform(const Matrix4& m, const std::array<float, 4>& v);

// The matrix that takes object-space normals to eye space: the transposed
// inverse of the modelview's upper 3x3 (row-major 3x3). Normals are not
// renormalised afterwards (GL_NORMALIZE is off), so a scaled modelview scales
// them. A singular matrix gives zeros.
std::array<float, 9> normalMatrix(const Matrix4& modelview);
std::array<float, 3> transformNormal(const std::array<float, 9>& normalMatrix, const std::array<float, 3>& n);

// GL_SPHERE_MAP texture coordinates of one vertex from its eye-space position
// and eye-space normal: u = position / |position|, r = u - 2 n (n . u),
// m = 2 sqrt(rx^2 + ry^2 + (rz + 1)^2), (s, t) = (rx / m + 1/2, ry / m + 1/2).
std::array<float, 2> sphereMap(const std::array<float, 4>& eyePosition, const std::array<float, 3>& eyeNormal);

// One matrix stack: the top is the current matrix; push copies it, pop drops
// it (pop at depth 1 and push at full depth are ignored, as the GL's
// stack-underflow and -overflow errors leave the matrix alone).
class MatrixStack {
 public:
  explicit MatrixStack(int maximumDepth) : maximumDepth_(maximumDepth), stack_{Matrix4::identity()} {}
  Matrix4& top() { return stack_.back(); }
  const Matrix4& top() const { return stack_.back(); }
  bool push();
  bool pop();
  int depth() const { return static_cast<int>(stack_.size()); }

 private:
  int maximumDepth_;
  std::vector<Matrix4> stack_;
};

}  // namespace platform::web
