// Drawing meshes through client-side vertex arrays: the GL state a draw leaves
// behind, how each primitive reads the quad index list, and depth writes.
#include <GL/gl.h>
#include <GL/glext.h>  // GL_CLAMP_TO_EDGE (OpenGL 1.2) where gl.h stops at 1.1
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl_test_context.h"
#include "meshgen/mesh.h"

namespace {

// x or y of a pixel centre of the 640 x 480 test surface in normalized device coordinates.
float pixelX(int x) { return (x + 0.5f) / 320.0f - 1.0f; }
float pixelY(int y) { return (y + 0.5f) / 240.0f - 1.0f; }

// One quad with corners on the pixel centres (160, 120), (479, 120), (479, 359), (160, 359),
// counter-clockwise from the bottom left, at depth z.
Mesh screenQuad(float z = 0.0f) {
  Mesh mesh;
  mesh.positions = {{pixelX(160), pixelY(120), z},
                    {pixelX(479), pixelY(120), z},
                    {pixelX(479), pixelY(359), z},
                    {pixelX(160), pixelY(359), z}};
  mesh.faces = {Quad{{0, 1, 2, 3}}};
  mesh.computeNormals();
  mesh.mapTexCoords(1, 1);
  return mesh;
}

bool lit(int x, int y) { return testsupport::readPixel(x, y)[0] > 100; }

struct StateCase {
  std::string name;
  MeshDrawStyle style;
};

class DrawState : public testing::TestWithParam<StateCase> {};

// The caller's state is set to the opposite of what a blended draw leaves, so
// every side effect (or its absence) shows.
TEST_P(DrawState, LeavesTheDocumentedSideEffects) {
  REQUIRE_GL();
  testsupport::resetGlState();
  const MeshDrawStyle style = GetParam().style;
  const bool blended = style.color.a < 1.0f || style.lineMode;
  Mesh mesh;
  mesh.buildBox(1, 1, 1, 2);
  mesh.computeNormals();
  mesh.mapTexCoords(3, 3);

  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_LINE_SMOOTH);
  if (style.textured)
    glDisable(GL_TEXTURE_2D);
  else
    glEnable(GL_TEXTURE_2D);
  mesh.draw(style);

  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), style.textured ? GL_TRUE : GL_FALSE) << "texturing is not restored";
  EXPECT_EQ(glIsEnabled(GL_BLEND), blended ? GL_FALSE : GL_TRUE);
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), blended ? GL_TRUE : GL_FALSE);
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_EQ(depthMask, blended ? GL_TRUE : GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_LINE_SMOOTH), style.lineMode ? GL_FALSE : GL_TRUE);
  GLint source = 0, destination = 0;
  glGetIntegerv(GL_BLEND_SRC, &source);
  glGetIntegerv(GL_BLEND_DST, &destination);
  EXPECT_EQ(source, blended ? GL_SRC_ALPHA : GL_ONE);
  EXPECT_EQ(destination, blended ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
  // The client arrays are switched off again; the colour stays current.
  EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_NORMAL_ARRAY), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), GL_FALSE);
  GLfloat color[4];
  glGetFloatv(GL_CURRENT_COLOR, color);
  EXPECT_FLOAT_EQ(color[0], style.color.r);
  EXPECT_FLOAT_EQ(color[3], style.color.a);
  glDisable(GL_LINE_SMOOTH);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, DrawState,
    testing::Values(StateCase{"SolidOpaque", {false, false, false, {1, 0, 0, 1}, GL_QUADS}},
                    StateCase{"SolidTranslucent", {false, false, false, {0, 1, 0, 0.5f}, GL_QUADS}},
                    StateCase{"LinesOpaqueStillBlend", {true, false, false, {1, 1, 1, 1}, GL_LINES}},
                    StateCase{"TexturedWithNormals", {false, true, true, {1, 1, 1, 1}, GL_QUADS}},
                    StateCase{"TranslucentTexturedLines", {true, true, true, {0.2f, 0.4f, 0.6f, 0.3f}, GL_LINE_LOOP}},
                    StateCase{"NormalsOnly", {false, false, true, {0.5f, 0.5f, 0.5f, 1}, GL_TRIANGLES}}),
    [](const testing::TestParamInfo<StateCase>& param) { return param.param.name; });

TEST(DrawState, EmptyMeshDrawsNothingWithoutError) {
  REQUIRE_GL();
  testsupport::resetGlState();
  Mesh empty;
  empty.draw(MeshDrawStyle{false, true, true, {1, 0, 0, 0.5f}, GL_QUADS});
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(testsupport::readPixel(320, 240)[0], 0);
  EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_TRUE);
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
}

struct PixelCase {
  std::string name;
  GLenum primitive;
  std::vector<std::pair<int, int>> litPixels, darkPixels;
};

class PrimitiveReading : public testing::TestWithParam<PixelCase> {};

TEST_P(PrimitiveReading, ReadsTheQuadIndexListItsOwnWay) {
  REQUIRE_GL();
  testsupport::resetGlState();
  const PixelCase& c = GetParam();
  screenQuad().draw(MeshDrawStyle{false, false, false, {1, 0, 0, 1}, c.primitive});
  for (auto [x, y] : c.litPixels) EXPECT_TRUE(lit(x, y)) << x << ", " << y;
  for (auto [x, y] : c.darkPixels) EXPECT_FALSE(lit(x, y)) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveReading,
    testing::Values(
        PixelCase{"QuadsFill", GL_QUADS, {{320, 240}, {170, 130}, {470, 350}}, {{100, 100}, {500, 240}}},
        // Edges 0-1 (bottom) and 2-3 (top) only.
        PixelCase{"LinesTakePairs", GL_LINES, {{320, 120}, {320, 359}}, {{479, 240}, {160, 240}, {320, 240}}},
        // All four edges, closed.
        PixelCase{"LineLoopJoinsAll", GL_LINE_LOOP, {{320, 120}, {479, 240}, {320, 359}, {160, 240}}, {{320, 240}}},
        // An open strip 0-1-2-3: the left edge 3-0 is missing.
        PixelCase{"LineStripStaysOpen", GL_LINE_STRIP, {{320, 120}, {479, 240}, {320, 359}}, {{160, 240}}},
        // Triangle 0-1-2 (lower right half); index 3 is left over.
        PixelCase{"TrianglesGroupInThrees", GL_TRIANGLES, {{440, 160}}, {{200, 320}}}),
    [](const testing::TestParamInfo<PixelCase>& param) { return param.param.name; });

TEST(DrawPixels, TranslucentColourBlendsOverTheBackground) {
  REQUIRE_GL();
  testsupport::resetGlState();
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  screenQuad().draw(MeshDrawStyle{false, false, false, {0, 0, 1, 0.5f}, GL_QUADS});
  const auto pixel = testsupport::readPixel(320, 240);
  EXPECT_NEAR(pixel[0], 128, 2);
  EXPECT_NEAR(pixel[2], 128, 2);
  EXPECT_EQ(testsupport::readPixel(10, 10)[0], 255);
}

TEST(DrawPixels, LineModeDoesNotWriteDepthButSolidDrawsDo) {
  REQUIRE_GL();
  struct Case {
    bool lineMode;
    float expectedDepth;
  } cases[] = {{true, 1.0f}, {false, 0.5f}};
  for (const Case& c : cases) {
    testsupport::resetGlState();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    screenQuad(0.0f).draw(MeshDrawStyle{c.lineMode, false, false, {1, 1, 1, 1}, GL_LINE_LOOP});
    EXPECT_TRUE(lit(320, 120)) << "line mode " << c.lineMode;
    GLfloat depth = 0;
    glReadPixels(320, 120, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, c.expectedDepth, 1e-3) << "line mode " << c.lineMode;
    glDisable(GL_DEPTH_TEST);
  }
}

TEST(DrawPixels, TexturedDrawSamplesAtTheMappedCoordinates) {
  REQUIRE_GL();
  testsupport::resetGlState();
  // A 2 x 1 texture, black on the left half and white on the right, clamped.
  const GLubyte texels[] = {0, 0, 0, 255, 255, 255, 255, 255};
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

  // u = 0.5 * normal.x + 1: a normal x of -1.6 gives u = 0.2 (black half),
  // a normal x of 0 gives u = 1 (white half, clamped).
  Mesh mesh = screenQuad();
  mesh.vertexNormals.assign(4, Vector3(-1.6f, 0, 0));
  mesh.texCoords.clear();
  mesh.mapTexCoords(0.5f, 0.5f);
  mesh.draw(MeshDrawStyle{false, true, false, {1, 1, 1, 1}, GL_QUADS});
  EXPECT_EQ(testsupport::readPixel(320, 240)[0], 0);

  mesh.vertexNormals.assign(4, Vector3(0, 0, 1));
  mesh.texCoords.clear();
  mesh.mapTexCoords(0.5f, 0.5f);
  mesh.draw(MeshDrawStyle{false, true, false, {1, 1, 1, 1}, GL_QUADS});
  EXPECT_EQ(testsupport::readPixel(320, 240)[0], 255);
  glDeleteTextures(1, &name);
  glDisable(GL_TEXTURE_2D);
}

}  // namespace
