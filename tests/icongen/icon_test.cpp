// The icon: the emblem's disc as alpha, reductions that weigh colour by
// alpha, and an .ico directory that points at each PNG image.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "icongen/icon.h"
#include "logogen/logo.h"

namespace {

// Reads `count` bytes at `at` as a little-endian number by shifting from the last byte down, so
// bytes 0x04 0x00 give 4. `at()` throws if the read runs past the end.
std::uint32_t little(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
  return value;
}

// Reads a big-endian 32-bit value, the byte order PNG headers use.
std::uint32_t big32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t{bytes.at(at)} << 24 | std::uint32_t{bytes.at(at + 1)} << 16 |
         std::uint32_t{bytes.at(at + 2)} << 8 | bytes.at(at + 3);
}

// Points at the RGBA bytes of (x, y); rows are `size` pixels of 4 bytes each.
const std::uint8_t* pixel(const icongen::IconImage& image, int x, int y) {
  return &image.rgba[(static_cast<std::size_t>(y) * image.size + x) * 4];
}

TEST(EmblemImage, TheDiscIsOpaqueAndTheCornersClear) {
  const std::vector<std::uint8_t> grey = logogen::drawLogo();
  const icongen::IconImage image = icongen::emblemImage(grey);
  ASSERT_EQ(image.size, 256);
  // The corners and (3, 128) lie outside the disc, and the second list lies well inside it.
  for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}, {3, 128}}) EXPECT_EQ(pixel(image, x, y)[3], 0);
  for (auto [x, y] : {std::pair{128, 128}, {128, 10}, {10, 128}, {245, 128}}) EXPECT_EQ(pixel(image, x, y)[3], 255);
  // The rim is anti-aliased: partly covered pixels lie between.
  EXPECT_GT(pixel(image, 6, 128)[3] + pixel(image, 5, 128)[3] + pixel(image, 7, 128)[3], 0);
  // Inside the disc, the red and blue channels carry the grey value of the source pixel at the
  // same place.
  EXPECT_EQ(pixel(image, 77, 140)[0], grey[140 * 256 + 77]);
  EXPECT_EQ(pixel(image, 77, 140)[2], grey[140 * 256 + 77]);
  // A grey buffer of the wrong length (100 bytes rather than 256 x 256) is rejected.
  EXPECT_THROW(icongen::emblemImage(std::vector<std::uint8_t>(100)), std::invalid_argument);
}

TEST(Reduced, ColourIsWeightedByAlpha) {
  // Left half clear white, right half opaque grey 100: the clear half adds
  // coverage, never colour.
  icongen::IconImage image;
  image.size = 4;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool opaque = x >= 2;
      const std::uint8_t value = opaque ? 100 : 255;
      image.rgba.insert(image.rgba.end(), {value, value, value, static_cast<std::uint8_t>(opaque ? 255 : 0)});
    }
  // One pixel: 8 clear and 8 opaque source pixels give alpha 255 x 8 / 16 = 127.5, stored as 128.
  // The colour is the opaque grey 100, with the white left out.
  const icongen::IconImage one = icongen::reduced(image, 1);
  EXPECT_EQ(one.rgba, (std::vector<std::uint8_t>{100, 100, 100, 128}));
  // At size 2 each 2 x 2 box is wholly clear or wholly opaque, and clear boxes come out all zero
  // rather than white.
  const icongen::IconImage two = icongen::reduced(image, 2);
  EXPECT_EQ(two.rgba, (std::vector<std::uint8_t>{0, 0, 0, 0, 100, 100, 100, 255, 0, 0, 0, 0, 100, 100, 100, 255}));
  // A target size larger than the source throws.
  EXPECT_THROW(icongen::reduced(image, 5), std::invalid_argument);
}

TEST(Reduced, UnevenBoxesCoverEverySourcePixelOnce) {
  // 256 to 48 px: boxes of 5 and 6 pixels. A ramp keeps its mean.
  icongen::IconImage ramp;
  ramp.size = 256;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ramp.rgba.insert(ramp.rgba.end(), {static_cast<std::uint8_t>(x), 0, 0, 255});
  // 256 / 48 is about 5.33, so boxes are 5 or 6 pixels wide. The mean of 0..255 is 127.5.
  const icongen::IconImage small = icongen::reduced(ramp, 48);
  long sum = 0;
  for (int x = 0; x < 48; ++x) sum += pixel(small, x, 0)[0];
  EXPECT_NEAR(sum / 48.0, 127.5, 1.0);
  // The first box averages x 0..4 (or 0..5), giving 2 or 2.5. The last averages up to 255, giving
  // above 250.
  EXPECT_LE(pixel(small, 0, 0)[0], 3);
  EXPECT_GE(pixel(small, 47, 47)[0], 250);
}

TEST(IcoFile, TheDirectoryPointsAtEachPngImage) {
  const icongen::IconImage large = icongen::emblemImage(logogen::drawLogo());
  std::vector<icongen::IconImage> images;
  for (int size : {16, 32, 48}) images.push_back(icongen::reduced(large, size));
  images.push_back(large);
  const std::vector<std::uint8_t> ico = icongen::icoFile(images);
  // The header is 6 bytes, followed by four 16-byte directory entries.
  ASSERT_GE(ico.size(), 6u + 16 * 4);
  EXPECT_EQ(little(ico, 0, 2), 0u);
  EXPECT_EQ(little(ico, 2, 2), 1u);  // an icon
  ASSERT_EQ(little(ico, 4, 2), 4u);
  std::uint32_t expectedOffset = 6 + 16 * 4;
  const int sizes[] = {16, 32, 48, 256};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t entry = 6 + 16 * k;
    // A width byte of 0 means 256 in the ICO format, and the height byte must equal it.
    EXPECT_EQ(ico[entry], sizes[k] == 256 ? 0 : sizes[k]);
    EXPECT_EQ(ico[entry + 1], ico[entry]);
    EXPECT_EQ(little(ico, entry + 6, 2), 32u);  // bits per pixel
    const std::uint32_t length = little(ico, entry + 8, 4), offset = little(ico, entry + 12, 4);
    // Images must follow the directory back to back in entry order, so each offset is the previous
    // offset plus its length.
    EXPECT_EQ(offset, expectedOffset);
    expectedOffset = offset + length;
    // A PNG whose header gives the entry's size.
    EXPECT_EQ(big32(ico, offset), 0x89504E47u);
    // Offsets 16 and 20 are the width and height in the PNG's IHDR chunk.
    EXPECT_EQ(big32(ico, offset + 16), static_cast<std::uint32_t>(sizes[k]));
    EXPECT_EQ(big32(ico, offset + 20), static_cast<std::uint32_t>(sizes[k]));
  }
  // The last image must end exactly at the end of the file.
  EXPECT_EQ(expectedOffset, ico.size());
  // Entry 2 (at 6 + 32) is the 48-pixel image. Its stored bytes must equal pngFile of that image.
  EXPECT_EQ(icongen::pngFile(images[2]),
            std::vector<std::uint8_t>(ico.begin() + little(ico, 6 + 32 + 12, 4),
                                      ico.begin() + little(ico, 6 + 32 + 12, 4) + little(ico, 6 + 32 + 8, 4)));
}

}  // namespace
