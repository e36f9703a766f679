// Pixel conversion between the program's formats and row alignments and the
// tightly packed ones of the WebGL side.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pixel_formats.h"

namespace {

using namespace platform::web;

TEST(PixelFormats, RowStrideFollowsAlignment) {
  struct Case {
    int width;
    unsigned format;
    int alignment;
    std::size_t stride;
  };
  const Case cases[] = {{3, GL_RGB, 4, 12},  {3, GL_RGB, 1, 9},       {5, GL_RGB, 4, 16},    {5, GL_RGB, 8, 16},
                        {3, GL_RGBA, 8, 16}, {7, GL_LUMINANCE, 2, 8}, {640, GL_RGB, 4, 1920}};
  for (const Case& c : cases) EXPECT_EQ(rowStride(c.width, c.format, c.alignment), c.stride) << c.width;
}

TEST(PixelFormats, ReadBackRgbaToPaddedRgbRows) {
  // Two rows of three RGBA pixels (as WebGL reads them) to GL_RGB with
  // GL_PACK_ALIGNMENT 4: nine bytes per row plus three padding bytes, which
  // stay as they were.
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < 6; ++i)
    rgba.insert(rgba.end(), {std::uint8_t(10 * i), std::uint8_t(10 * i + 1), std::uint8_t(10 * i + 2), 99});
  std::vector<std::uint8_t> rgb(24, 0xEE);
  convertPixels(rgba.data(), GL_RGBA, 4, rgb.data(), GL_RGB, 4, 3, 2);
  const std::vector<std::uint8_t> expected = {0,  1,  2,  10, 11, 12, 20, 21, 22, 0xEE, 0xEE, 0xEE,
                                              30, 31, 32, 40, 41, 42, 50, 51, 52, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(rgb, expected);
}

TEST(PixelFormats, UploadsExpandMissingComponentsAsGlDoes) {
  const std::uint8_t luminance[] = {7, 200, 0, 0};  // two pixels, row padded to 4
  EXPECT_EQ(packedPixels(luminance, GL_LUMINANCE, 4, GL_RGBA, 2, 1),
            (std::vector<std::uint8_t>{7, 7, 7, 255, 200, 200, 200, 255}));
  const std::uint8_t luminanceAlpha[] = {9, 50};
  EXPECT_EQ(packedPixels(luminanceAlpha, GL_LUMINANCE_ALPHA, 1, GL_RGBA, 1, 1),
            (std::vector<std::uint8_t>{9, 9, 9, 50}));
  const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};  // 2x2, rows padded to 8
  EXPECT_EQ(packedPixels(rgb, GL_RGB, 8, GL_RGB, 2, 2),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  const std::uint8_t rgba[] = {1, 2, 3, 4};
  EXPECT_EQ(packedPixels(rgba, GL_RGBA, 4, GL_RGB, 1, 1), (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
