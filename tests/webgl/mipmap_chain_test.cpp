// The web build's mipmap chain against the one GLU builds on Mesa: every level
// of every size read back with glGetTexImage must equal ours byte for byte.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "case_names.h"
#include "gl_test_context.h"
#include "mipmap_chain.h"

namespace {

using platform::web::buildMipmapChain;
using platform::web::MipLevel;

struct ChainCase {
  int width;
  int height;
  GLenum format;
  int components;
};

void PrintTo(const ChainCase& c, std::ostream* out) {
  *out << c.width << "x" << c.height << (c.components == 4 ? " RGBA" : " RGB");
}

// Bytes from the program's random source, so every rounding case turns up.
std::vector<std::uint8_t> noiseImage(int width, int height, int components, std::uint32_t seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * components);
  for (auto& byte : pixels) {
    seed = seed * 214013u + 2531011u;
    byte = static_cast<std::uint8_t>(seed >> 16);
  }
  return pixels;
}

class MipmapChainMatchesGlu : public ::testing::TestWithParam<ChainCase> {};

TEST_P(MipmapChainMatchesGlu, EveryLevelByteForByte) {
  REQUIRE_GL();
  const ChainCase c = GetParam();
  const auto image =
      noiseImage(c.width, c.height, c.components, 1u + static_cast<std::uint32_t>(c.width * 131 + c.height));
  const auto chain = buildMipmapChain(c.width, c.height, c.components, image.data());

  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, c.components, c.width, c.height, c.format, GL_UNSIGNED_BYTE, image.data()),
            0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);

  int levels = 0;
  for (int level = 0;; ++level) {
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    if (width == 0 || height == 0) break;
    ++levels;
    ASSERT_LT(static_cast<std::size_t>(level), chain.size()) << "GLU built more levels";
    const MipLevel& ours = chain[level];
    ASSERT_EQ(ours.width, width) << "level " << level;
    ASSERT_EQ(ours.height, height) << "level " << level;
    std::vector<std::uint8_t> theirs(static_cast<std::size_t>(width) * height * c.components);
    glGetTexImage(GL_TEXTURE_2D, level, c.format, GL_UNSIGNED_BYTE, theirs.data());
    int differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
      if (theirs[i] != ours.pixels[i] && differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0) << "level " << level << " (" << width << "x" << height << "): first at byte " << first
                            << ", GLU " << int(theirs[first]) << ", ours " << int(ours.pixels[first]);
  }
  EXPECT_EQ(static_cast<std::size_t>(levels), chain.size());
  glDeleteTextures(1, &name);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

// The show's textures (256x256 RGB), then other shapes and formats: non-square
// powers of two (one side reaching 1 before the other), single rows and
// columns, 1x1, RGBA, and sides that are not powers of two (scaled up or down
// first).
INSTANTIATE_TEST_SUITE_P(Sizes, MipmapChainMatchesGlu,
                         ::testing::Values(ChainCase{256, 256, GL_RGB, 3}, ChainCase{64, 64, GL_RGBA, 4},
                                           ChainCase{8, 2, GL_RGB, 3}, ChainCase{2, 32, GL_RGBA, 4},
                                           ChainCase{1, 16, GL_RGB, 3}, ChainCase{32, 1, GL_RGBA, 4},
                                           ChainCase{1, 1, GL_RGB, 3}, ChainCase{128, 64, GL_RGB, 3},
                                           ChainCase{3, 5, GL_RGB, 3}, ChainCase{100, 60, GL_RGBA, 4},
                                           ChainCase{40, 24, GL_RGB, 3}),
                         testsupport::PrintedName());

}  // namespace
