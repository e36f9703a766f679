// The subset's matrix code against Mesa's own matrix stack and GLU, and the
// sphere-map formula on cases whose answer is known.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

#include "gl_math.h"
#include "gl_test_context.h"

namespace {

using namespace platform::web;

void expectNear(const Matrix4& ours, const GLfloat* theirs, const char* what) {
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(ours.m[i], theirs[i], 2e-6f * (1 + std::fabs(theirs[i]))) << what << " element " << i;
}

// A sequence of the calls the scenes make, done by Mesa and by us.
TEST(GlMath, TransformSequenceMatchesMesa) {
  REQUIRE_GL();
  testsupport::resetGlState();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1.5f, -2.0f, -7.25f);
  glRotatef(33.0f, 0.0f, 1.0f, 0.0f);
  glRotatef(-71.5f, 1.0f, 0.0f, 0.0f);
  glRotatef(12.0f, 0.0f, 0.0f, -1.0f);
  glRotatef(140.0f, 0.3f, -0.5f, 0.8f);
  glScalef(2.0f, 0.5f, 1.25f);
  GLfloat theirs[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, theirs);

  Matrix4 ours = Matrix4::identity();
  ours = translated(ours, 1.5f, -2.0f, -7.25f);
  ours = rotated(ours, 33.0f, 0.0f, 1.0f, 0.0f);
  ours = rotated(ours, -71.5f, 1.0f, 0.0f, 0.0f);
  ours = rotated(ours, 12.0f, 0.0f, 0.0f, -1.0f);
  ours = rotated(ours, 140.0f, 0.3f, -0.5f, 0.8f);
  ours = scaled(ours, 2.0f, 0.5f, 1.25f);
  expectNear(ours, theirs, "modelview");

  // glMultMatrixf with a matrix read back, as the logo room does.
  glMultMatrixf(theirs);
  GLfloat squared[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, squared);
  expectNear(multiply(ours, ours), squared, "product");
  glLoadIdentity();
}

TEST(GlMath, PerspectiveMatchesGlu) {
  REQUIRE_GL();
  struct Case {
    double fov, aspect, zNear, zFar;
  };
  for (const Case c : {Case{60, 4.0 / 3.0, 0.1, 100}, Case{45, 4.0 / 3.0, 0.1, 200}, Case{90, 1, 1, 2}}) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(c.fov, c.aspect, c.zNear, c.zFar);
    GLfloat theirs[16];
    glGetFloatv(GL_PROJECTION_MATRIX, theirs);
    Matrix4 ours;
    ASSERT_TRUE(perspectiveMatrix(c.fov, c.aspect, c.zNear, c.zFar, ours));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ours.m[i], theirs[i]) << "fov " << c.fov << " element " << i;
  }
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  Matrix4 untouched;
  EXPECT_FALSE(perspectiveMatrix(60, 0, 0.1, 100, untouched));
  EXPECT_FALSE(perspectiveMatrix(60, 1, 5, 5, untouched));
}

TEST(GlMath, NormalMatrixIsInverseTransposeWithoutRenormalising) {
  // A scale of 2 in x: normals get x / 2 and keep that length.
  Matrix4 m = scaled(Matrix4::identity(), 2.0f, 1.0f, 4.0f);
  const auto n = transformNormal(normalMatrix(m), {1.0f, 1.0f, 1.0f});
  EXPECT_FLOAT_EQ(n[0], 0.5f);
  EXPECT_FLOAT_EQ(n[1], 1.0f);
  EXPECT_FLOAT_EQ(n[2], 0.25f);
  // A rotation leaves the normal matrix equal to the rotation.
  Matrix4 r = rotated(Matrix4::identity(), 90.0f, 0.0f, 0.0f, 1.0f);
  const auto turned = transformNormal(normalMatrix(r), {1.0f, 0.0f, 0.0f});
  EXPECT_NEAR(turned[0], 0.0f, 1e-6f);
  EXPECT_NEAR(turned[1], 1.0f, 1e-6f);
}

TEST(GlMath, SphereMapOfKnownReflections) {
  struct Case {
    std::array<float, 4> eye;
    std::array<float, 3> normal;
    float s, t;
  };
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      // Facing the viewer straight on: the middle of the map.
      {{0, 0, -5, 1}, {0, 0, 1}, 0.5f, 0.5f},
      // Normal tilted 45 degrees towards +x: r = (1, 0, 0), m = 2 sqrt(2).
      {{0, 0, -3, 1}, {h, 0, h}, 0.5f + 1.0f / (2.0f * std::sqrt(2.0f)), 0.5f},
      // The same towards -y.
      {{0, 0, -1, 1}, {0, -h, h}, 0.5f, 0.5f - 1.0f / (2.0f * std::sqrt(2.0f))},
      // An unnormalised normal (length 2, as a scaled modelview leaves it) reflects further.
      {{0, 0, -1, 1}, {0, 0, 2}, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    const auto st = sphereMap(c.eye, c.normal);
    EXPECT_NEAR(st[0], c.s, 1e-6f);
    EXPECT_NEAR(st[1], c.t, 1e-6f);
  }
  // With the normal (0, 0, 2) at an off-axis vertex the reflection differs
  // from the unit normal's: the length is not divided out.
  const auto unit = sphereMap({1, 0, -1, 1}, {0, 0, 1});
  const auto doubled = sphereMap({1, 0, -1, 1}, {0, 0, 2});
  EXPECT_GT(std::fabs(unit[0] - doubled[0]), 0.01f);
}

TEST(GlMath, StackPushPopAndLimits) {
  MatrixStack stack(2);
  stack.top() = translated(stack.top(), 1, 2, 3);
  EXPECT_TRUE(stack.push());
  EXPECT_FALSE(stack.push());  // full: ignored
  stack.top() = scaled(stack.top(), 2, 2, 2);
  EXPECT_TRUE(stack.pop());
  EXPECT_FALSE(stack.pop());  // underflow: ignored
  EXPECT_EQ(stack.top().at(0, 3), 1.0f);
  EXPECT_EQ(stack.top().at(0, 0), 1.0f);
}

}  // namespace
