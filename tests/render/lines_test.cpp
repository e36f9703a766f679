// Lines wider than the GL draws: drawn as quads, they must give the picture
// the GL's own wide lines give (Mesa draws every width here, so the quads are
// forced by lowering the limits), and the picture must not be the thin one a
// GL that clamps the width would give.
#include "render/lines.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gl_test_context.h"
#include "render/overlay.h"

namespace {

using Frame = std::vector<std::uint8_t>;

Frame readFrame() {
  glFinish();
  Frame rgb(640 * 480 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

// Draws through lines.h as the show's code does: the GL's lines when the
// width fits, quads otherwise.
void lines(GLenum mode, const std::vector<LineVertex>& vertices) {
  if (lineWidthFits()) {
    glBegin(mode);
    for (const LineVertex& v : vertices) {
      glColor4f(v.r, v.g, v.b, v.a);
      glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
  } else {
    drawLineQuads(mode, vertices.data(), vertices.size());
  }
}

// Aliased 9-pixel lines in perspective (shallow, steep, diagonal, one that
// crosses the near plane, a loop), smooth 4.5-pixel ones blended (a strip
// with per-vertex colours), and the overlay's two kinds of line.
void drawScene(float aliasedWidth, float smoothWidth) {
  testsupport::resetGlState();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  gluPerspective(60.0, 4.0 / 3.0, 0.1, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(0.0f, 0.0f, -6.0f);
  glRotatef(20.0f, 0.3f, 1.0f, 0.1f);

  glLineWidth(aliasedWidth);
  lines(GL_LINES, {{-3.0f, -1.5f, 0.0f, 1, 0, 0, 1},
                   {3.0f, -1.2f, -1.0f, 1, 1, 0, 1},
                   {-2.0f, -2.0f, 1.0f, 0, 1, 0, 1},
                   {-1.6f, 2.2f, -0.5f, 0, 1, 1, 1},
                   {-2.5f, 1.8f, 0.0f, 0, 0, 1, 1},
                   {2.5f, -0.4f, 2.0f, 1, 0, 1, 1},
                   {1.0f, 0.5f, -3.0f, 1, 1, 1, 1},
                   {1.5f, 0.2f, 8.0f, 1, 0.5f, 0, 1}});
  lines(GL_LINE_LOOP, {{0.5f, 1.0f, 0.0f, 0.5f, 0.5f, 1, 1},
                       {2.0f, 1.2f, 0.0f, 0.5f, 0.5f, 1, 1},
                       {1.8f, 2.2f, 0.5f, 0.5f, 0.5f, 1, 1}});

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(smoothWidth);
  lines(GL_LINE_STRIP, {{-3.0f, 0.5f, 0.0f, 1, 1, 1, 0.9f},
                        {-1.0f, 1.5f, 0.5f, 1, 0.8f, 0.2f, 0.7f},
                        {0.5f, -0.5f, -0.5f, 0.2f, 1, 0.4f, 1},
                        {2.8f, 0.9f, 0.0f, 0.3f, 0.3f, 1, 0.5f}});
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_BLEND);

  set2D();
  drawLine({40.0f, 420.0f}, {600.0f, 380.0f}, Color4{0.9f, 0.9f, 0.2f, 1.0f}, aliasedWidth);
  drawSmoothLine({60.0f, 60.0f}, {300.0f, 300.0f}, Color4{0.2f, 0.9f, 0.9f, 0.8f}, smoothWidth);
}

struct Difference {
  int lit = 0;        // pixels lit in either picture
  int far = 0;        // of those, pixels differing by more than 96 in a channel
  double mean = 0.0;  // mean absolute difference per channel over the lit pixels
};

Difference compare(const Frame& a, const Frame& b) {
  Difference d;
  long total = 0;
  for (std::size_t p = 0; p < a.size(); p += 3) {
    if (a[p] + a[p + 1] + a[p + 2] + b[p] + b[p + 1] + b[p + 2] == 0) continue;
    ++d.lit;
    int largest = 0;
    for (int c = 0; c < 3; ++c) {
      const int delta = std::abs(a[p + c] - b[p + c]);
      total += delta;
      largest = std::max(largest, delta);
    }
    if (largest > 96) ++d.far;
  }
  d.mean = d.lit > 0 ? static_cast<double>(total) / (3.0 * d.lit) : 0.0;
  return d;
}

class WideLines : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    queryLineWidthLimits();
    glLimits = lineWidthLimits();
  }
  void TearDown() override { setLineWidthLimits(glLimits); }

  LineWidthLimits glLimits;
};

TEST_F(WideLines, QuadsUnderASmallLimitDrawTheGlsWideLines) {
  if (glLimits.aliased.largest < 9.0f || glLimits.smooth.largest < 4.5f) {
    GTEST_SKIP() << "this GL does not draw the reference's wide lines itself";
  }
  drawScene(9.0f, 4.5f);
  const Frame wide = readFrame();

  setLineWidthLimits(LineWidthLimits{{1.0f, 1.0f}, {1.0f, 1.0f}});
  glLineWidth(9.0f);
  EXPECT_FALSE(lineWidthFits());
  drawScene(9.0f, 4.5f);
  const Frame quads = readFrame();
  setLineWidthLimits(glLimits);

  // What a GL that clamps the width to 1 pixel would show.
  drawScene(1.0f, 1.0f);
  const Frame thin = readFrame();

  const Difference same = compare(wide, quads);
  const Difference clamped = compare(wide, thin);
  ASSERT_GT(same.lit, 20000);
  // Measured on Mesa llvmpipe: 0.2 % of the lit pixels far off (ends and
  // joins, where the GL's rasterisation rules and ours part), mean 0.6.
  EXPECT_LT(same.far, same.lit / 100) << "mean " << same.mean;
  EXPECT_LT(same.mean, 2.0);
  // The measure tells thin lines from wide ones by far (85 % far off, mean 127).
  EXPECT_GT(clamped.far, clamped.lit / 2);
}

// The range chooses: a width the GL draws keeps the GL's own lines; one
// beyond it does not. Aliased widths count as drawn (rounded).
TEST_F(WideLines, WidthFitsWithinTheRangeOfItsMode) {
  setLineWidthLimits(LineWidthLimits{{1.0f, 4.0f}, {1.0f, 2.0f}});
  struct Case {
    float width;
    bool smooth;
    bool fits;
  } const cases[] = {{1.0f, false, true},  {4.0f, false, true}, {4.4f, false, true}, {4.5f, false, false},
                     {9.0f, false, false}, {2.0f, true, true},  {2.5f, true, false}, {4.0f, true, false}};
  for (const Case& c : cases) {
    glLineWidth(c.width);
    c.smooth ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
    EXPECT_EQ(lineWidthFits(), c.fits) << c.width << (c.smooth ? " smooth" : " aliased");
  }
  glDisable(GL_LINE_SMOOTH);
}

// TE_LINE_WIDTH_LIMIT caps both ranges at a width of at least 1 pixel; a
// value that is not such a width leaves the GL's ranges.
TEST_F(WideLines, EnvironmentLimitCapsBothRanges) {
  struct Case {
    const char* value;
    float aliased;  // largest width expected, 0: the GL's own
    float smooth;
  } const cases[] = {{"1", 1.0f, 1.0f}, {"2.5", 2.5f, 2.5f}, {"0", 0, 0}, {"-4", 0, 0}, {"wide", 0, 0}, {"", 0, 0}};
  for (const Case& c : cases) {
    setenv("TE_LINE_WIDTH_LIMIT", c.value, 1);
    queryLineWidthLimits();
    const LineWidthLimits& l = lineWidthLimits();
    EXPECT_EQ(l.aliased.largest,
              c.aliased > 0 ? std::min(c.aliased, glLimits.aliased.largest) : glLimits.aliased.largest)
        << c.value;
    EXPECT_EQ(l.smooth.largest, c.smooth > 0 ? std::min(c.smooth, glLimits.smooth.largest) : glLimits.smooth.largest)
        << c.value;
    EXPECT_GE(l.aliased.smallest, 1.0f);
  }
  unsetenv("TE_LINE_WIDTH_LIMIT");
}

// The quads leave the state a caller relies on as it was (the morph scene
// draws its sprites in the line strip's colour).
TEST_F(WideLines, QuadsLeaveMatricesCullingAndColourAlone) {
  testsupport::resetGlState();
  glMatrixMode(GL_PROJECTION);
  gluPerspective(60.0, 4.0 / 3.0, 0.1, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(0.5f, 0.0f, -5.0f);
  glEnable(GL_CULL_FACE);
  glColor4f(0.0f, 0.0f, 0.0f, 0.25f);
  GLfloat before[2][16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before[0]);
  glGetFloatv(GL_PROJECTION_MATRIX, before[1]);
  glLineWidth(6.0f);
  for (const bool smooth : {false, true}) {
    smooth ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
    const LineVertex strip[3] = {{-1, 0, 0, 1, 0, 0, 1}, {0, 1, 0, 0, 1, 0, 1}, {1, 0, 0, 0, 0, 1, 1}};
    drawLineQuads(GL_LINE_STRIP, strip, 3);
  }
  glDisable(GL_LINE_SMOOTH);
  GLfloat after[2][16], color[4];
  glGetFloatv(GL_MODELVIEW_MATRIX, after[0]);
  glGetFloatv(GL_PROJECTION_MATRIX, after[1]);
  glGetFloatv(GL_CURRENT_COLOR, color);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  for (int m = 0; m < 2; ++m) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[m][i], before[m][i]) << m << " " << i;
  }
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FLOAT_EQ(color[3], 0.25f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
