// Uploading canvases into GL textures and the start-up recipe into TextureBank
// (needs the headless GL context).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "case_names.h"
#include "gl_test_context.h"
#include "texgen/texture_recipe.h"

namespace {

// Queries an integer parameter of whatever texture is bound to GL_TEXTURE_2D at the time of the
// call, so each check inspects the current binding rather than a named texture.
GLint boundParameter(GLenum parameter) {
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
  return value;
}

// GL reports a width of 0 for a level that was never specified; the no-mipmap case relies on this,
// since its expected levelOneWidth is 0.
GLint levelWidth(int level) {
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &value);
  return value;
}

// A pack alignment of 1 keeps the read-back rows unpadded, so a buffer of width * height * 3 bytes
// holds exactly one level-0 image for any width.
std::vector<std::uint8_t> readBackLevelZero(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// With mipmaps, level 1 of the 256-wide texture is half as wide (128).
struct UploadCase {
  bool mipmaps;
  GLint minFilter;
  GLint levelOneWidth;  // 0 when there is no mipmap chain
};

// gtest prints the parameter with this, so output shows the mode instead of raw struct bytes.
void PrintTo(const UploadCase& c, std::ostream* out) { *out << (c.mipmaps ? "WithMipmaps" : "WithoutMipmaps"); }

class Upload : public ::testing::TestWithParam<UploadCase> {};

TEST_P(Upload, CreatesABoundTextureWithTheCanvasPixelsAndReleasesThem) {
  REQUIRE_GL();
  testsupport::resetGlState();
  const UploadCase& c = GetParam();
  // A grey image through '=' on all three channels, as the logo is made.
  TextureCanvas canvas;
  canvas.create(256, 256);
  canvas.setBlend('=');
  for (std::uint8_t channel = 0; channel < 3; ++channel) {
    canvas.setChannel(channel);
    for (int x = 0; x < 256; ++x) {
      // For coordinates 0..255, x ^ y also stays in 0..255, so the cast never truncates, and all
      // three channels get the same value.
      for (int y = 0; y < 256; ++y) canvas.putPixel(x, y, static_cast<std::uint8_t>(x ^ y));
    }
  }
  // The copy is taken before upload because the test expects upload to leave pixels() empty.
  const std::vector<std::uint8_t> painted = canvas.pixels();
  canvas.upload(c.mipmaps);

  EXPECT_NE(canvas.glName(), 0u);
  EXPECT_TRUE(canvas.pixels().empty());
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), canvas.glName());
  EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), c.minFilter);
  EXPECT_EQ(boundParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(boundParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(levelWidth(0), 256);
  EXPECT_EQ(levelWidth(1), c.levelOneWidth);
  EXPECT_EQ(readBackLevelZero(256, 256), painted);

  Texture finished = canvas.finished();
  EXPECT_EQ(finished.glName, canvas.glName());
  EXPECT_EQ(finished.width, 256);
  EXPECT_EQ(finished.height, 256);
  // Unbinding first means the binding read after bind() shows what bind() itself set.
  glBindTexture(GL_TEXTURE_2D, 0);
  finished.bind();
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), finished.glName);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Modes, Upload,
                         ::testing::Values(UploadCase{true, GL_LINEAR_MIPMAP_NEAREST, 128},
                                           UploadCase{false, GL_LINEAR, 0}),
                         testsupport::PrintedName());

TEST(BuildTextures, FillsTheBankWithNineDistinctMipmappedTexturesOfThePaintedPixels) {
  REQUIRE_GL();
  testsupport::resetGlState();
  RandomSource painting;
  // The painting generator is advanced 431 steps and then copied, so both passes start from one
  // identical state.
  for (int i = 0; i < 431; ++i) painting.rand();
  RandomSource building = painting;
  std::vector<std::vector<std::uint8_t>> painted;
  // The index argument is ignored; the push order alone gives each canvas its bank index.
  paintTextures(painting, [&](int, TextureCanvas& canvas) { painted.push_back(canvas.pixels()); });

  TextureBank bank;
  int loadingSteps = 0;
  std::vector<std::size_t> bankSizeAtStep;
  buildTextures(bank, building, [&] {
    ++loadingSteps;
    bankSizeAtStep.push_back(bank.size());
  });
  EXPECT_EQ(loadingSteps, 9);
  EXPECT_EQ(bankSizeAtStep, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}))
      << "each loading step follows its texture's append";
  // Equal end states mean building drew exactly as many random numbers as painting did.
  EXPECT_EQ(building.currentState(), painting.currentState());
  ASSERT_EQ(bank.size(), 9u);
  std::set<GLuint> names;
  for (std::size_t k = 0; k < bank.size(); ++k) {
    const Texture& texture = bank[k];
    names.insert(texture.glName);
    EXPECT_TRUE(glIsTexture(texture.glName)) << k;
    EXPECT_EQ(texture.width, 256);
    EXPECT_EQ(texture.height, 256);
    texture.bind();
    EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST) << k;
    // 256 halved eight times is 1, so level 8 is the last level of the chain.
    EXPECT_EQ(levelWidth(8), 1) << "full mipmap chain down to 1 x 1";
    EXPECT_EQ(readBackLevelZero(256, 256), painted[k]) << "texture " << k;
  }
  EXPECT_EQ(names.size(), 9u);
  EXPECT_EQ(bank.at(8).glName, bank[8].glName);
  // at() matches operator[] within range and throws for index 9, one past the end.
  EXPECT_THROW(bank.at(9), std::out_of_range);
}

}  // namespace
