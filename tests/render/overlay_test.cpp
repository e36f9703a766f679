/*
 * Checks the immediate-mode overlay helpers through the GL state they leave behind, the pixels
 * they produce and the vertices captured by recordPrimitives. Mode switches come first:
 * setPerspective builds a projection from the current far distance and turns on depth testing and
 * culling, and set2D resets both matrices and turns capabilities off. Most primitive tests call
 * set2D first, because they place shapes in overlay pixels whose y runs downward. The far distance
 * set by setFarPlane persists from call to call, so the fixture's TearDown puts it back to 100.
 */
#include "render/overlay.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "gl_feedback.h"
#include "gl_test_context.h"

namespace {

using rendertest::FedPrimitives;
using rendertest::recordPrimitives;

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    testsupport::resetGlState();
  }
  // Without this reset a test that moves the far plane would change the projection that later
  // tests expect, since the value outlives each call.
  void TearDown() override { setFarPlane(100.0f); }
};

bool enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

GLint integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// GL returns the matrix in column-major order, so elements 12 to 14 hold the translation and
// element 11 is row 3 of column 2.
std::array<float, 16> matrix(GLenum name) {
  std::array<float, 16> m{};
  glGetFloatv(name, m.data());
  return m;
}

void expectIdentity(GLenum name) {
  auto m = matrix(name);
  // The diagonal of a column-major 4x4 sits at indices 0, 5, 10 and 15, which are exactly the i
  // with i % 5 == 0.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "element " << i;
}

// gluPerspective's matrix for aspect 4/3 and near 0.1.
void expectPerspective(double fovY, double far) {
  const double near = 0.1;
  // fovY * pi / 360 is half the vertical angle in radians, so f is its cotangent: for 60 degrees f
  // = 1 / tan(30°) ≈ 1.732, and m[0] is then about 1.299 at aspect 4/3.
  const double f = 1.0 / std::tan(fovY * M_PI / 360.0);
  auto m = matrix(GL_PROJECTION_MATRIX);
  EXPECT_NEAR(m[0], f / (4.0 / 3.0), 1e-5);
  EXPECT_NEAR(m[5], f, 1e-5);
  EXPECT_NEAR(m[10], (far + near) / (near - far), 1e-5);
  EXPECT_NEAR(m[11], -1.0, 1e-6);
  // For far 100 this is 2 * 100 * 0.1 / (0.1 - 100) ≈ -0.2002.
  EXPECT_NEAR(m[14], 2.0 * far * near / (near - far), 1e-5);
}

TEST_F(OverlayTest, PerspectiveModeSetsProjectionAndEnables) {
  // Lighting, blending and a translated modelview are set up first so the checks below prove that
  // setPerspective clears them instead of merely finding them clear.
  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(1, 2, 3);
  glMatrixMode(GL_TEXTURE);  // the call must end in modelview mode whatever the mode before
  setPerspective(60.0f);
  expectPerspective(60.0, 100.0);  // the far distance starts at 100
  expectIdentity(GL_MODELVIEW_MATRIX);
  EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
  EXPECT_TRUE(enabled(GL_DEPTH_TEST));
  EXPECT_TRUE(enabled(GL_CULL_FACE));
  EXPECT_FALSE(enabled(GL_LIGHTING));
  EXPECT_FALSE(enabled(GL_BLEND));
}

TEST_F(OverlayTest, OverlayModeResetsMatricesAndDisables) {
  setPerspective(90.0f);
  glTranslatef(1, 2, 3);
  for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_TEXTURE_2D, GL_LIGHTING, GL_BLEND}) glEnable(cap);
  // The projection matrix mode is left current so the test shows that set2D itself switches back
  // to modelview.
  glMatrixMode(GL_PROJECTION);
  set2D();
  expectIdentity(GL_PROJECTION_MATRIX);
  expectIdentity(GL_MODELVIEW_MATRIX);
  EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
  for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_TEXTURE_2D, GL_LIGHTING, GL_BLEND}) {
    EXPECT_FALSE(enabled(cap)) << "capability " << cap;
  }
}

TEST_F(OverlayTest, FarPlaneHoldsForEveryLaterPerspective) {
  setFarPlane(200.0f);
  setPerspective(60.0f);
  expectPerspective(60.0, 200.0);
  // set2D in between must not bring back the default far distance.
  set2D();
  setPerspective(120.0f);
  expectPerspective(120.0, 200.0);
}

TEST_F(OverlayTest, FullOverlayRectangleCoversTheViewport) {
  set2D();
  fillRect(0, 0, 640, 480, Color4{0.2f, 0.4f, 0.6f, 1.0f});
  auto frame = rendertest::readFrame();
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      auto p = frame.at(x, y);
      // The fill colour scaled to bytes is exactly 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 =
      // 153, so every one of the 640 x 480 pixels must match with no tolerance.
      if (p[0] != 51 || p[1] != 102 || p[2] != 153) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(OverlayTest, OverlayOriginIsTopLeftWithYDownwards) {
  set2D();
  fillRect(0, 0, 320, 120, Color4{1, 1, 1, 1});
  // A rectangle from overlay (0, 0) to (320, 120) must come out at the frame's top-left, which is
  // where y pointing downward puts it.
  auto box = rendertest::litBox(rendertest::readFrame());
  ASSERT_FALSE(box.empty);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 320);
  EXPECT_EQ(box.bottom, 120);
}

// Each primitive in overlay mode, drawn so that it covers the overlay pixel (100, 200).
struct Primitive {
  const char* name;
  std::function<void(Color4)> draw;
  // drawLine is expected to leave its own width of 3 and drawRect a width of 1, while the two
  // fills keep the caller's 5.
  float lineWidthAfter;  // the line width is 5 before the call
};

const Primitive PRIMITIVES[] = {
    {"drawLine",
     [](Color4 c) {
       // The x of 100.5 is the centre of pixel column 100, so the 3-pixel line covers column 100
       // for rows 50 to 400. The outline below is placed at half pixels for the same reason.
       drawLine({100.5f, 50}, {100.5f, 400}, c, 3.0f);
     },
     3.0f},
    {"fillRect", [](Color4 c) { fillRect(50, 50, 150, 400, c); }, 5.0f},
    {"drawRect", [](Color4 c) { drawRect(100.5f, 50.5f, 300.5f, 400.5f, c); }, 1.0f},
    {"fillQuad",
     [](Color4 c) {
       fillQuad({50, 50}, {150, 50}, {150, 400}, {50, 400}, c);
     },
     5.0f},
};

// How the caller left blending, the colour drawn and what the pixel must show.
struct BlendCase {
  const char* name;
  bool blendBefore;  // blending on with (GL_ONE, GL_ONE) before the call
  // Alpha of the red colour passed to the primitive.
  float alpha;
  // Expected GL_BLEND state after the call, with sourceAfter and destinationAfter the expected
  // blend function.
  bool blendAfter;
  GLint sourceAfter;
  GLint destinationAfter;
  int red;  // red of the pixel drawn over a (0, 128, 0) background
  int green;
};

// Over green 128: with the caller's additive blend kept, red 255 + 0 and green 0 + 128 give (255,
// 128). With blending off the red overwrites the pixel, giving (255, 0). At alpha 0.5, 0.5 * 255 ≈
// 128 and 0.5 * 128 = 64, after which blending is expected off with the alpha function still
// selected.
const BlendCase BLEND_CASES[] = {
    {"OpaqueKeepsCallerBlending", true, 1.0f, true, GL_ONE, GL_ONE, 255, 128},
    {"OpaqueKeepsBlendingOff", false, 1.0f, false, GL_ONE, GL_ONE, 255, 0},
    {"TranslucentBlendsThenSwitchesOff", true, 0.5f, false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 128, 64},
};

// The two ints index PRIMITIVES and BLEND_CASES, and the ranges in the instantiation below must
// match those array sizes, 4 and 3.
class BlendRuleTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(BlendRuleTest, LeavesBlendStateColourAndLineWidthAsStated) {
  REQUIRE_GL();
  testsupport::resetGlState();
  const Primitive& primitive = PRIMITIVES[std::get<0>(GetParam())];
  const BlendCase& blend = BLEND_CASES[std::get<1>(GetParam())];
  set2D();
  // 128 / 255 makes the cleared green byte exactly 128, which the expected blend results build on.
  glClearColor(0.0f, 128.0f / 255.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The function is set even when blending stays off, so an opaque case still reading (GL_ONE,
  // GL_ONE) afterwards shows that the call left it alone.
  glBlendFunc(GL_ONE, GL_ONE);
  if (blend.blendBefore) glEnable(GL_BLEND);
  glLineWidth(5.0f);
  Color4 color{1.0f, 0.0f, 0.0f, blend.alpha};
  primitive.draw(color);

  EXPECT_EQ(enabled(GL_BLEND), blend.blendAfter);
  EXPECT_EQ(integer(GL_BLEND_SRC), blend.sourceAfter);
  EXPECT_EQ(integer(GL_BLEND_DST), blend.destinationAfter);
  GLfloat current[4];
  glGetFloatv(GL_CURRENT_COLOR, current);
  EXPECT_FLOAT_EQ(current[0], 1.0f);
  EXPECT_FLOAT_EQ(current[3], blend.alpha);
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_FLOAT_EQ(width, primitive.lineWidthAfter);
  // readPixel counts rows from the bottom, as GL does, so overlay row 200 in a 480-row frame is
  // row 479 - 200 = 279.
  auto pixel = testsupport::readPixel(100, 479 - 200);
  // A tolerance of one covers rounding, such as 127.5 becoming 127 or 128.
  EXPECT_NEAR(pixel[0], blend.red, 1);
  EXPECT_NEAR(pixel[1], blend.green, 1);
}

INSTANTIATE_TEST_SUITE_P(Primitives, BlendRuleTest, ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& caseInfo) {
                           // Names combine both tables, for example
                           // drawLine_OpaqueKeepsCallerBlending.
                           return std::string(PRIMITIVES[std::get<0>(caseInfo.param)].name) + "_" +
                                  BLEND_CASES[std::get<1>(caseInfo.param)].name;
                         });

TEST_F(OverlayTest, SmoothLineAlwaysLeavesBlendAndSmoothingOff) {
  set2D();
  // Blending, smoothing and an additive function are turned on beforehand so the expectations show
  // what drawSmoothLine leaves, not what it found.
  glEnable(GL_BLEND);
  glEnable(GL_LINE_SMOOTH);
  glBlendFunc(GL_ONE, GL_ONE);
  drawSmoothLine({10, 10}, {300, 200}, Color4{0.5f, 0.25f, 1.0f, 1.0f}, 2.5f);
  EXPECT_FALSE(enabled(GL_BLEND));
  EXPECT_FALSE(enabled(GL_LINE_SMOOTH));
  EXPECT_EQ(integer(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_FLOAT_EQ(width, 2.5f);
  auto box = rendertest::litBox(rendertest::readFrame());
  EXPECT_FALSE(box.empty);
}

TEST_F(OverlayTest, EachClearTouchesOnlyItsOwnBuffer) {
  // The clear colour and depth are set before each clear so that any stray clear of the other
  // buffer would show up in the reads.
  glClearColor(1, 0, 0, 1);
  glClearDepth(0.25);
  clearDepthBuffer();
  float depth = 0;
  glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_NEAR(depth, 0.25f, 1e-3f);
  EXPECT_EQ(testsupport::readPixel(5, 5)[0], 0) << "colour untouched by the depth clear";
  // Depth is set to 1 before the colour clear, so if that clear also touched depth the read would
  // give 1 instead of 0.25.
  glClearDepth(1.0);
  clearColorBuffer();
  EXPECT_EQ(testsupport::readPixel(5, 5)[0], 255);
  glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_NEAR(depth, 0.25f, 1e-3f) << "depth untouched by the colour clear";
}

TEST_F(OverlayTest, RectangleOutlineIsFourSegmentsClockwiseFromTheTopLeft) {
  set2D();
  FedPrimitives fed = recordPrimitives([] { drawRect(10, 20, 110, 220, Color4{1, 1, 1, 1}); });
  ASSERT_EQ(fed.lines.size(), 4u);
  // With y downward, clockwise means the top edge left to right, the right edge downward, the
  // bottom edge right to left and the left edge upward.
  const float expected[4][4] = {{10, 20, 110, 20}, {110, 20, 110, 220}, {110, 220, 10, 220}, {10, 220, 10, 20}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(fed.lines[i][0].x, expected[i][0], 1e-3f) << "segment " << i;
    EXPECT_NEAR(fed.lines[i][0].overlayY(), expected[i][1], 1e-3f) << "segment " << i;
    EXPECT_NEAR(fed.lines[i][1].x, expected[i][2], 1e-3f) << "segment " << i;
    EXPECT_NEAR(fed.lines[i][1].overlayY(), expected[i][3], 1e-3f) << "segment " << i;
  }
}

TEST_F(OverlayTest, GridDrawsColumnsPlusOneAndRowsPlusOneLinesOnTheEdges) {
  set2D();
  // Four columns and two rows over 400 x 200 give steps of (500.5 - 100.5) / 4 = 100 and (250.5 -
  // 50.5) / 2 = 100.
  FedPrimitives fed = recordPrimitives([] { drawGrid(100.5f, 50.5f, 500.5f, 250.5f, 4, 2, Color4{1, 1, 1, 1}); });
  std::vector<float> verticals;
  std::vector<float> horizontals;
  for (const auto& line : fed.lines) {
    // A segment whose two x values agree is a vertical line, and anything else counts as
    // horizontal.
    if (std::fabs(line[0].x - line[1].x) < 1e-3f) {
      verticals.push_back(line[0].x);
      EXPECT_NEAR(std::fmin(line[0].overlayY(), line[1].overlayY()), 50.5f, 1e-3f);
      EXPECT_NEAR(std::fmax(line[0].overlayY(), line[1].overlayY()), 250.5f, 1e-3f);
    } else {
      horizontals.push_back(line[0].overlayY());
      EXPECT_NEAR(std::fmin(line[0].x, line[1].x), 100.5f, 1e-3f);
      EXPECT_NEAR(std::fmax(line[0].x, line[1].x), 500.5f, 1e-3f);
    }
  }
  ASSERT_EQ(verticals.size(), 5u);
  ASSERT_EQ(horizontals.size(), 3u);
  // The index check also fixes the order: verticals from left to right, then horizontals from top
  // to bottom.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(verticals[i], 100.5f + 100.0f * i, 1e-3f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(horizontals[i], 50.5f + 100.0f * i, 1e-3f);
}

// Angle in degrees (0..360) of a fed vertex around the overlay point (cx, cy).
double angleAround(const rendertest::FedVertex& v, double cx, double cy) {
  // The angle is taken in overlay coordinates, so with y downward a growing angle turns clockwise
  // on screen.
  double degrees = std::atan2(v.overlayY() - cy, v.x - cx) * 180.0 / M_PI;
  // The small negative threshold keeps a start that rounds to just below zero near 0 instead of
  // near 360. A vertex at -90 degrees becomes 270.
  return degrees < -0.01 ? degrees + 360.0 : degrees;
}

struct ArcCase {
  const char* name;
  float fromDeg;
  float toDeg;
  int stepDeg;
  std::size_t segments;
  double firstDeg;  // start of the first segment
  double lastDeg;   // end of the last segment (mod 360)
};

// Test names and failure messages show the case by its name.
void PrintTo(const ArcCase& c, std::ostream* out) { *out << c.name; }

class ArcTest : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcTest, SegmentsRunFromTheFirstWholeDegree) {
  REQUIRE_GL();
  testsupport::resetGlState();
  set2D();
  const ArcCase& arc = GetParam();
  FedPrimitives fed = recordPrimitives([&] {
    drawArc(320, 240, 100, arc.fromDeg, arc.toDeg, Color4{1, 1, 1, 1}, arc.stepDeg, 1.0f);
  });
  ASSERT_EQ(fed.lines.size(), arc.segments);
  // With no segments there are no end vertices to check.
  if (arc.segments == 0) return;
  EXPECT_NEAR(angleAround(fed.lines.front()[0], 320, 240), arc.firstDeg, 0.01);
  EXPECT_NEAR(angleAround(fed.lines.back()[1], 320, 240), arc.lastDeg, 0.01);
  for (const auto& line : fed.lines) {
    for (const auto& v : line) EXPECT_NEAR(std::hypot(v.x - 320.0, v.overlayY() - 240.0), 100.0, 0.01);
  }
}

// A start of 0.5 rounds up to 1, so the nine 10-degree segments run from 1 to 91, past the
// requested end. From -90 to 270 in 6-degree steps there are 360 / 6 = 60 segments, starting and
// ending at 270.
INSTANTIATE_TEST_SUITE_P(Arcs, ArcTest,
                         ::testing::Values(ArcCase{"QuarterForwards", 0, 90, 10, 9, 0, 90},
                                           ArcCase{"QuarterBackwardsIsTheSame", 90, 0, 10, 9, 0, 90},
                                           ArcCase{"EqualEndsDrawNothing", 45, 45, 10, 0, 0, 0},
                                           ArcCase{"FractionalStartRoundsUpAndOverruns", 0.5f, 90, 10, 9, 1, 91},
                                           ArcCase{"FullCircleInSixDegreeSteps", -90, 270, 6, 60, 270, 270},
                                           ArcCase{"StepBelowOneDrawsNothing", 0, 90, 0, 0, 0, 0}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct ArcBandCase {
  const char* name;
  float startDeg;
  float sweepDeg;
  float stepDeg;
  std::size_t quads;
  std::vector<double> capAngles;  // radial edges drawn, in order
};

// Test names and failure messages show the case by its name.
void PrintTo(const ArcBandCase& c, std::ostream* out) { *out << c.name; }

class ArcBandTest : public ::testing::TestWithParam<ArcBandCase> {};

TEST_P(ArcBandTest, QuadsEdgesAndCaps) {
  REQUIRE_GL();
  testsupport::resetGlState();
  set2D();
  const ArcBandCase& band = GetParam();
  FedPrimitives fed = recordPrimitives([&] {
    drawArcBand(320, 240, 100, 80, band.startDeg, band.sweepDeg, Color4{1, 1, 1, 0.5f}, band.stepDeg);
  });
  // The two radii are 100 and 80.
  EXPECT_EQ(fed.polygons.size(), 2 * band.quads);  // each quad arrives as two triangles
  std::vector<double> caps;
  std::size_t curved = 0;
  for (const auto& line : fed.lines) {
    double r0 = std::hypot(line[0].x - 320.0, line[0].overlayY() - 240.0);
    double r1 = std::hypot(line[1].x - 320.0, line[1].overlayY() - 240.0);
    // The two radii differ by 20, so a segment whose ends lie at different distances from the
    // centre is a radial cap. Any other segment is one of the two curved edges of a quad.
    if (std::fabs(r0 - r1) > 1.0) {
      caps.push_back(angleAround(line[0], 320, 240));
    } else {
      ++curved;
    }
  }
  EXPECT_EQ(curved, 2 * band.quads);
  ASSERT_EQ(caps.size(), band.capAngles.size());
  for (std::size_t i = 0; i < caps.size(); ++i) EXPECT_NEAR(caps[i], band.capAngles[i], 0.01);
}

// Each case expects one quad more than the whole steps in the sweep: 360 / 5 = 72 gives 73, 358 /
// 5 = 71.6 gives 72, and 10 / 5 = 2 gives 3.
INSTANTIATE_TEST_SUITE_P(Bands, ArcBandTest,
                         ::testing::Values(ArcBandCase{"FullRingOverlapsAndCapsBothEnds", 0, 360, 5, 73, {0, 5}},
                                           ArcBandCase{"EndNotOnAStepHasNoEndCap", 0, 358, 5, 72, {0}},
                                           ArcBandCase{"StartTruncatesToAWholeDegree", 2.7f, 10, 5, 3, {2}},
                                           ArcBandCase{"StepBelowOneDrawsNothing", 0, 90, 0.5f, 0, {}}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(OverlayTest, CrossSpriteIsThreeTexturedSquaresAndKeepsState) {
  // Turned so that none of the three squares is seen edge-on.
  glRotatef(30, 0, 1, 0);
  glRotatef(30, 1, 0, 0);
  // The matrix is read after the rotations so that windowOf can predict where each corner lands.
  auto m = matrix(GL_MODELVIEW_MATRIX);
  glEnable(GL_BLEND);
  glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
  const float x = 0.1f, y = 0.2f, z = 0.3f, h = 0.25f;
  FedPrimitives fed = recordPrimitives([&] { drawCrossSprite(Vector3(x, y, z), h); });
  ASSERT_EQ(fed.polygons.size(), 6u);
  struct Corner {
    float x, y, z, s, t;
  };
  // Three axis-aligned squares through (x, y, z) with half-size h, lying in the xy, xz and yz
  // planes in that order, each mapped to texture corners (0, 0) to (1, 1).
  const Corner corners[12] = {
      {x - h, y - h, z, 0, 0}, {x + h, y - h, z, 1, 0}, {x + h, y + h, z, 1, 1}, {x - h, y + h, z, 0, 1},
      {x - h, y, z - h, 0, 0}, {x + h, y, z - h, 1, 0}, {x + h, y, z + h, 1, 1}, {x - h, y, z + h, 0, 1},
      {x, y - h, z - h, 0, 0}, {x, y + h, z - h, 1, 0}, {x, y + h, z + h, 1, 1}, {x, y - h, z + h, 0, 1},
  };
  // Each corner is mapped with the modelview alone, then through the 640 x 480 viewport and the 0
  // to 1 depth range.
  auto windowOf = [&m](const Corner& c) {
    std::array<float, 3> w{};
    for (int row = 0; row < 3; ++row) {
      // In column-major order, row `row` of the matrix is read from elements row, 4 + row, 8 + row
      // and 12 + row.
      float eye = m[row] * c.x + m[4 + row] * c.y + m[8 + row] * c.z + m[12 + row];
      w[row] = row == 0 ? (eye + 1) * 320 : row == 1 ? (eye + 1) * 240 : (eye + 1) * 0.5f;
    }
    return w;
  };
  std::set<int> seen;
  for (const auto& polygon : fed.polygons) {
    for (const auto& v : polygon) {
      // The current colour's blue and alpha have to reach every vertex.
      EXPECT_FLOAT_EQ(v.a, 0.5f);
      EXPECT_FLOAT_EQ(v.b, 0.75f);
      int match = -1;
      for (int i = 0; i < 12; ++i) {
        auto w = windowOf(corners[i]);
        // Depth gets a much tighter tolerance than x and y because the window depth range is only
        // 0 to 1.
        if (std::fabs(v.x - w[0]) < 1e-2f && std::fabs(v.y - w[1]) < 1e-2f && std::fabs(v.z - w[2]) < 1e-4f &&
            v.s == corners[i].s && v.t == corners[i].t) {
          match = i;
        }
      }
      EXPECT_GE(match, 0) << "unexpected corner " << v.x << " " << v.y << " " << v.z;
      seen.insert(match);
    }
  }
  // All twelve corners must appear, so no square can be missing or drawn twice in place of
  // another.
  EXPECT_EQ(seen.size(), 12u);
  // Blending and the current colour are expected exactly as they were before the call.
  EXPECT_TRUE(enabled(GL_BLEND));
  GLfloat current[4];
  glGetFloatv(GL_CURRENT_COLOR, current);
  EXPECT_FLOAT_EQ(current[0], 0.25f);
}

}  // namespace
