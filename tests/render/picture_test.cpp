// The picture rectangle: where the 4:3 picture lies on drawables of every
// shape, which bars surround it, and how pixel measures scale with it.
#include "render/picture.h"

#include <gtest/gtest.h>

#include <string>

#include "gl_test_context.h"
#include "render/overlay.h"

namespace {

struct FitCase {
  const char* name;
  int surfaceWidth;
  int surfaceHeight;
  PixelRect area;
  double scale;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class PictureFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(PictureFitTest, LargestCentredFourByThreeRectangle) {
  const FitCase& c = GetParam();
  const Picture picture = fitPicture(c.surfaceWidth, c.surfaceHeight);
  EXPECT_EQ(picture.surfaceWidth, c.surfaceWidth);
  EXPECT_EQ(picture.surfaceHeight, c.surfaceHeight);
  EXPECT_EQ(picture.area.x, c.area.x);
  EXPECT_EQ(picture.area.y, c.area.y);
  EXPECT_EQ(picture.area.width, c.area.width);
  EXPECT_EQ(picture.area.height, c.area.height);
  EXPECT_DOUBLE_EQ(picture.scale(), c.scale);
  // Never stretched: the same scale across and down.
  EXPECT_EQ(picture.area.width * 3, picture.area.height * 4);

  // The bars and the picture tile the drawable exactly.
  long covered = static_cast<long>(picture.area.width) * picture.area.height;
  for (const PixelRect& bar : picture.bars()) {
    ASSERT_GE(bar.width, 0);
    ASSERT_GE(bar.height, 0);
    ASSERT_GE(bar.x, 0);
    ASSERT_GE(bar.y, 0);
    ASSERT_LE(bar.x + bar.width, c.surfaceWidth);
    ASSERT_LE(bar.y + bar.height, c.surfaceHeight);
    covered += static_cast<long>(bar.width) * bar.height;
  }
  EXPECT_EQ(covered, static_cast<long>(c.surfaceWidth) * c.surfaceHeight);
}

INSTANTIATE_TEST_SUITE_P(Drawables, PictureFitTest,
                         ::testing::Values(FitCase{"Composed", 640, 480, {0, 0, 640, 480}, 1.0},
                                           FitCase{"Double", 1280, 960, {0, 0, 1280, 960}, 2.0},
                                           FitCase{"FullHd", 1920, 1080, {240, 0, 1440, 1080}, 2.25},
                                           FitCase{"Uhd", 3840, 2160, {480, 0, 2880, 2160}, 4.5},
                                           FitCase{"Tall", 1280, 1024, {0, 32, 1280, 960}, 2.0},
                                           FitCase{"Portrait", 480, 640, {0, 140, 480, 360}, 0.75},
                                           // 1000 / 4 = 250 and 700 / 3 = 233: 932 x 699, a one-pixel bar on top.
                                           FitCase{"Uneven", 1000, 700, {34, 0, 932, 699}, 932.0 / 640.0},
                                           FitCase{"OddWide", 1921, 1081, {240, 0, 1440, 1080}, 2.25}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(Picture, BarsOfAWideDrawableAreTheLeftAndRightStrips) {
  const auto bars = fitPicture(1920, 1080).bars();
  EXPECT_EQ(bars[0].x, 0);
  EXPECT_EQ(bars[0].width, 240);
  EXPECT_EQ(bars[0].height, 1080);
  EXPECT_EQ(bars[1].x, 1680);
  EXPECT_EQ(bars[1].width, 240);
  EXPECT_TRUE(bars[2].empty());
  EXPECT_TRUE(bars[3].empty());
}

TEST(Picture, AFilledDrawableHasNoBarsWhateverItsShape) {
  // The show as composed in a framed window: the client area squeezes the picture.
  const Picture picture = fillPicture(640, 452);
  EXPECT_EQ(picture.area.width, 640);
  EXPECT_EQ(picture.area.height, 452);
  for (const PixelRect& bar : picture.bars()) EXPECT_TRUE(bar.empty());
  EXPECT_EQ(picture.lineWidth(1.0f), 1.0f);
}

TEST(Picture, PixelMeasuresAreUnchangedAtTheComposedSizeAndScaleElsewhere) {
  const Picture composed;
  for (float width : {0.5f, 1.0f, 2.0f, 3.7f}) EXPECT_EQ(composed.lineWidth(width), width);
  for (int side : {64, 128, 256, 512}) EXPECT_EQ(composed.pixels(side), side);

  const Picture fullHd = fitPicture(1920, 1080);
  EXPECT_FLOAT_EQ(fullHd.lineWidth(1.0f), 2.25f);
  EXPECT_EQ(fullHd.pixels(256), 576);
  const Picture tiny = fitPicture(64, 48);
  EXPECT_EQ(tiny.pixels(1), 1);  // never rounds to nothing
  EXPECT_EQ(tiny.pixels(256), 26);
}

// GL side: the picture becomes the viewport and scissor box, and clearBars
// paints only the bars.
class PictureGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    testsupport::resetGlState();
  }
  void TearDown() override {
    currentPicture() = Picture{};
    glDisable(GL_SCISSOR_TEST);
    glLineWidth(1.0f);
  }
};

TEST_F(PictureGlTest, UsePictureConfinesDrawingAndClearsToThePicture) {
  // The test context is 640 x 480: a drawable of that size holding a smaller picture.
  Picture picture = fitPicture(640, 480);
  picture.area = PixelRect{80, 60, 480, 360};
  usePicture(picture);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 80);
  EXPECT_EQ(viewport[1], 60);
  EXPECT_EQ(viewport[2], 480);
  EXPECT_EQ(viewport[3], 360);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

  glDisable(GL_SCISSOR_TEST);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);  // red everywhere
  glEnable(GL_SCISSOR_TEST);
  clearBars();
  glClearColor(1, 1, 1, 1);
  clearColorBuffer();  // a scene's clear: white, the picture only
  EXPECT_EQ(testsupport::readPixel(40, 240)[0], 0) << "left bar";
  EXPECT_EQ(testsupport::readPixel(600, 240)[0], 0) << "right bar";
  EXPECT_EQ(testsupport::readPixel(320, 30)[0], 0) << "bottom bar";
  EXPECT_EQ(testsupport::readPixel(320, 450)[0], 0) << "top bar";
  EXPECT_EQ(testsupport::readPixel(320, 240)[1], 255) << "picture";
  EXPECT_EQ(testsupport::readPixel(80, 60)[1], 255) << "picture's corner";
}

TEST_F(PictureGlTest, OverlayLinesAreAsWideAsThePictureScalesThem) {
  struct Case {
    int surfaceWidth, surfaceHeight;
    float expected;  // for a width of 1 (and 2 x for a width of 2)
  };
  for (const Case& c : {Case{640, 480, 1.0f}, Case{1280, 960, 2.0f}, Case{1920, 1080, 2.25f}}) {
    currentPicture() = fitPicture(c.surfaceWidth, c.surfaceHeight);
    GLfloat width = 0.0f;
    drawLine({10, 10}, {20, 20}, {1, 1, 1, 1}, 2.0f);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f * c.expected) << "drawLine at " << c.surfaceWidth;
    drawSmoothLine({10, 10}, {20, 20}, {1, 1, 1, 1}, 1.0f);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, c.expected) << "drawSmoothLine at " << c.surfaceWidth;
    drawRect(10, 10, 20, 20, {1, 1, 1, 1});
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, c.expected) << "drawRect at " << c.surfaceWidth;
  }
}

}  // namespace
