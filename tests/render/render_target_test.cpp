/*
 * Checks RenderTarget. In the cases below, create accepts only sides of 64, 128, 256 or 512, and
 * then makes a black RGB texture with clamped wrapping and linear filtering. beginCapture narrows
 * the viewport to the capture area, and endCapture copies the lower-left corner of the drawable
 * into the texture and restores the viewport saved by create. drawFullScreen stretches the capture
 * over the screen. Tests that check contents call create, then paint, then endCapture, in that
 * order. A second fixture places a smaller Picture and checks that the capture size and origin
 * follow it.
 */
#include "render/render_target.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "gl_test_context.h"
#include "render/overlay.h"
#include "render/picture.h"

namespace {

// REQUIRE_GL runs before any GL call, and resetting state gives each test the same viewport, which
// create saves and later tests read back as 640 x 480.
class RenderTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    testsupport::resetGlState();
  }
};

// Returns 0 if the query leaves the value untouched.
GLint integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// Queries whatever texture is bound to GL_TEXTURE_2D, so the size test depends on create leaving
// its texture bound.
GLint textureParameter(GLenum name) {
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

// Reads level 0 of the bound texture, where create puts the image.
GLint levelParameter(GLenum name) {
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
  return value;
}

// accepted says whether create must make a texture or leave the target empty.
struct SizeCase {
  const char* name;
  int width;
  int height;
  bool accepted;
};

// Test names and failure messages show the case by its name.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class RenderTargetSizeTest : public ::testing::TestWithParam<SizeCase> {};

// A rejected size must leave texture, width and height at 0 and bind nothing. An accepted one is
// checked for binding, size, RGB format, wrap, filters and all-black contents.
TEST_P(RenderTargetSizeTest, OnlyTheFourSizesMakeABlackClampedLinearTexture) {
  REQUIRE_GL();
  testsupport::resetGlState();
  const SizeCase& size = GetParam();
  RenderTarget target;
  target.create(size.width, size.height);
  if (!size.accepted) {
    EXPECT_EQ(target.texture, 0u);
    EXPECT_EQ(target.width, 0);
    EXPECT_EQ(target.height, 0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    return;
  }
  ASSERT_NE(target.texture, 0u);
  EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(target.texture));  // left bound
  EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH), size.width);
  EXPECT_EQ(levelParameter(GL_TEXTURE_HEIGHT), size.height);
  EXPECT_EQ(levelParameter(GL_TEXTURE_ALPHA_SIZE), 0);  // three components
  EXPECT_GT(levelParameter(GL_TEXTURE_RED_SIZE), 0);
  EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GL_CLAMP);
  EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), GL_CLAMP);
  EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  // Prefilled with 7 so that a readback that writes nothing still fails the black check. Pack
  // alignment 1 keeps the rows tightly packed, width * 3 bytes each, to match the vector size.
  std::vector<GLubyte> pixels(static_cast<std::size_t>(size.width) * size.height * 3, 7);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::size_t nonBlack = 0;
  for (GLubyte v : pixels) nonBlack += v != 0;
  EXPECT_EQ(nonBlack, 0u);
}

// Accepted cases mix the four sizes across sides. Rejected ones cover a width of 300 (not one of
// them), a height of 1024 (above 512), zero and a negative width.
INSTANTIATE_TEST_SUITE_P(Sizes, RenderTargetSizeTest,
                         ::testing::Values(SizeCase{"Smallest", 64, 64, true}, SizeCase{"TallMixed", 128, 512, true},
                                           SizeCase{"Square256", 256, 256, true}, SizeCase{"WideMixed", 512, 64, true},
                                           SizeCase{"WidthNotAllowed", 300, 256, false},
                                           SizeCase{"HeightTooLarge", 256, 1024, false}, SizeCase{"Zero", 0, 0, false},
                                           SizeCase{"Negative", -256, 256, false}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The viewport set after create (320 x 200) is ignored by endCapture, which restores the 640 x 480
// saved at create.
TEST_F(RenderTargetTest, CaptureUsesTheCornerThenRestoresTheCreationViewport) {
  RenderTarget target;
  target.create(256, 256);
  EXPECT_EQ(target.savedViewportWidth, 640);
  EXPECT_EQ(target.savedViewportHeight, 480);
  glViewport(0, 0, 320, 200);
  target.beginCapture();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 256);
  EXPECT_EQ(viewport[3], 256);
  target.endCapture();
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
}

// The scissor limits the clear to the rectangle, and switching it off again lets the next clear
// fill the whole buffer.
void clearRegion(int x, int y, int width, int height, float r, float g, float b) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// The back buffer: green everywhere, red in the lower-left 256 x 256 corner,
// a blue 16 x 16 marker at the very bottom-left.
void paintCorner() {
  // Order matters: each smaller clear paints over the one before.
  clearRegion(0, 0, 640, 480, 0, 1, 0);
  clearRegion(0, 0, 256, 256, 1, 0, 0);
  clearRegion(0, 0, 16, 16, 0, 0, 1);
}

// No beginCapture here: endCapture copies whatever the back buffer holds. Row t counts from the
// bottom, so texel(0, 0) is the blue marker, and the absence of green shows that only the 256 x
// 256 corner was copied.
TEST_F(RenderTargetTest, CaptureCopiesTheLowerLeftCornerBottomRowFirst) {
  RenderTarget target;
  target.create(256, 256);
  paintCorner();
  target.endCapture();
  std::vector<GLubyte> texels(256 * 256 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  target.bind();
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  auto texel = [&](int s, int t) {
    // For example, texel(16, 16) starts at (16 * 256 + 16) * 3 = 12336.
    std::size_t i = (static_cast<std::size_t>(t) * 256 + s) * 3;
    return std::array<int, 3>{texels[i], texels[i + 1], texels[i + 2]};
  };
  EXPECT_EQ(texel(0, 0), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(texel(15, 15), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(texel(16, 16), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(texel(255, 255), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(texel(0, 255), (std::array<int, 3>{255, 0, 0}));
  int green = 0;
  for (int t = 0; t < 256; ++t) {
    for (int s = 0; s < 256; ++s) green += texel(s, t)[1] != 0;
  }
  EXPECT_EQ(green, 0);
}

// On black, alpha 0.5 with GL_SRC_ALPHA, GL_ONE gives 255 * 0.5, about 128. The caller's blend
// function survives, while blending ends up disabled and texturing enabled.
TEST_F(RenderTargetTest, FullScreenDrawStretchesTheCaptureWithTheCallersBlend) {
  RenderTarget target;
  target.create(256, 256);
  paintCorner();
  target.endCapture();
  clearRegion(0, 0, 640, 480, 0, 0, 0);
  set2D();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  target.drawFullScreen(0.5f);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(integer(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE);
  // The 16-texel marker covers 40 x 30 pixels at the bottom-left of the screen.
  auto marker = testsupport::readPixel(10, 10);
  // Pixel (10, 10) lies inside the 40 x 30 marker, so it is half blue and has no red.
  EXPECT_NEAR(marker[2], 128, 2);
  EXPECT_EQ(marker[0], 0);
  auto middle = testsupport::readPixel(320, 240);
  EXPECT_NEAR(middle[0], 128, 2);
  EXPECT_EQ(middle[2], 0);
  // (Right at the edge GL_CLAMP blends in the black border.)
  auto topRight = testsupport::readPixel(600, 440);
  EXPECT_NEAR(topRight[0], 128, 2);
}

// On a picture of another size the capture grows with it and comes from the
// picture's own corner, wherever the picture lies in the drawable. The test
// context is 640 x 480, so these pictures are smaller ones placed inside it.
class ScaledRenderTargetTest : public RenderTargetTest {
 protected:
  // Restores the default picture so later tests use the whole drawable, and switches off any
  // scissor the test left on.
  void TearDown() override {
    currentPicture() = Picture{};
    glDisable(GL_SCISSOR_TEST);
  }

  // Must run before create, which fixes the capture size from the picture current at that moment.
  static void place(int x, int y, int width, int height) {
    Picture picture;
    picture.area = PixelRect{x, y, width, height};
    usePicture(picture);
  }
};

// 400 / 640 and 300 / 480 are both 0.625, so each 256 side becomes 160. width keeps the requested
// 256, while the texture and capture use 160.
TEST_F(ScaledRenderTargetTest, CaptureTakesThePicturesCornerAtThePicturesScale) {
  place(100, 60, 400, 300);  // 0.625 of the composed size: 256 becomes 160
  RenderTarget target;
  target.create(256, 256);
  EXPECT_EQ(target.width, 256);
  EXPECT_EQ(target.captureWidth, 160);
  EXPECT_EQ(target.captureHeight, 160);
  EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH), 160);
  EXPECT_EQ(levelParameter(GL_TEXTURE_HEIGHT), 160);

  glViewport(0, 0, 10, 10);
  target.beginCapture();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 100);
  EXPECT_EQ(viewport[1], 60);
  EXPECT_EQ(viewport[2], 160);
  EXPECT_EQ(viewport[3], 160);

  // Green outside the corner, red in it, a blue marker at its lower-left.
  glDisable(GL_SCISSOR_TEST);
  clearRegion(0, 0, 640, 480, 0, 1, 0);
  // These clears start at the picture's origin (100, 60), where the capture corner lies.
  clearRegion(100, 60, 160, 160, 1, 0, 0);
  clearRegion(100, 60, 8, 8, 0, 0, 1);
  target.endCapture();
  glGetIntegerv(GL_VIEWPORT, viewport);  // back to the picture, as at creation
  EXPECT_EQ(viewport[0], 100);
  EXPECT_EQ(viewport[1], 60);
  EXPECT_EQ(viewport[2], 400);
  EXPECT_EQ(viewport[3], 300);

  // The texture is 160 wide, so a row is 160 * 3 bytes.
  std::vector<GLubyte> texels(160 * 160 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  target.bind();
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  auto texel = [&](int s, int t) {
    std::size_t i = (static_cast<std::size_t>(t) * 160 + s) * 3;
    return std::array<int, 3>{texels[i], texels[i + 1], texels[i + 2]};
  };
  EXPECT_EQ(texel(0, 0), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(texel(8, 8), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(texel(159, 159), (std::array<int, 3>{255, 0, 0}));
  int green = 0;
  for (int t = 0; t < 160; ++t) {
    for (int s = 0; s < 160; ++s) green += texel(s, t)[1] != 0;
  }
  EXPECT_EQ(green, 0);
}

TEST_F(ScaledRenderTargetTest, EachSideScalesOnItsOwn) {
  // 160 / 640 and 120 / 480 are both 0.25, so 512 x 64 becomes 128 x 16.
  place(200, 0, 160, 120);  // a quarter of the composed size
  RenderTarget target;
  target.create(512, 64);
  EXPECT_EQ(target.captureWidth, 128);
  EXPECT_EQ(target.captureHeight, 16);
  place(0, 0, 128, 96);  // a fifth: 64 is 12.8 pixels, rounded to 13
  RenderTarget tall;
  tall.create(64, 512);
  EXPECT_EQ(tall.captureWidth, 13);
  // 512 * 96 / 480 is 102.4, rounded to 102. The level queries read tall's texture, which its
  // create left bound.
  EXPECT_EQ(tall.captureHeight, 102);
  EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH), 13);
  EXPECT_EQ(levelParameter(GL_TEXTURE_HEIGHT), 102);
}

}  // namespace
