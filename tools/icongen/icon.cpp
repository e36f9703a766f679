/*
 * Turns the 256-pixel grey logo into RGBA icon images and packs them as PNG and ICO bytes.
 * emblemImage copies each grey byte into the three colour channels and takes alpha from how much
 * of the pixel lies inside the emblem's disc. reduced box-filters such an image down to a smaller
 * side, weighting colour by alpha. pngFile encodes one image in memory through stb_image_write.
 * icoFile encodes every image as PNG and then writes the ICO header, one directory entry per image
 * and the PNG blobs in the same order. All pixel arithmetic is integer, so the output bytes do not
 * depend on floating-point behaviour.
 */
#include "icongen/icon.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace icongen {
namespace {

// Must match the side of the grey logo passed in; emblemImage rejects any byte count other than
// LOGO_SIZE squared.
constexpr int LOGO_SIZE = 256;
// The emblem's disc: centre (128, 128), radius 122, in eighths of a pixel.
constexpr long CENTRE_8 = 128 * 8;
// Measuring in eighths turns the sample offsets (2i + 1) / 8 into whole numbers. The largest
// squared value, 976 squared = 952,576, fits easily in a long.
constexpr long RADIUS_8 = 122 * 8;

// Emits the low `bytes` bytes of value, least significant first, as the ICO header fields require.
// Higher bytes are dropped: value 0x1234 with bytes 1 gives just 0x34.
void appendLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

IconImage emblemImage(const std::vector<std::uint8_t>& grey) {
  if (grey.size() != static_cast<std::size_t>(LOGO_SIZE) * LOGO_SIZE)
    throw std::invalid_argument("the logo must be 256 x 256 grey bytes");
  IconImage image;
  image.size = LOGO_SIZE;
  image.rgba.resize(grey.size() * 4);
  for (int y = 0; y < LOGO_SIZE; ++y) {
    for (int x = 0; x < LOGO_SIZE; ++x) {
      // Sixteen samples at (x + (2i + 1) / 8, y + (2j + 1) / 8).
      int inside = 0;
      for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
          // Sample (i, j) lies 1, 3, 5 or 7 eighths into the pixel. For pixel x = 128 and i = 0,
          // dx is 8 * 128 + 1 - 1024 = 1.
          const long dx = 8L * x + 2 * i + 1 - CENTRE_8, dy = 8L * y + 2 * j + 1 - CENTRE_8;
          // The comparison is strict, so a sample lying exactly on the circle counts as outside.
          if (dx * dx + dy * dy < RADIUS_8 * RADIUS_8) ++inside;
        }
      }
      const std::size_t at = static_cast<std::size_t>(y * LOGO_SIZE + x);
      std::uint8_t* pixel = &image.rgba[at * 4];
      // The colour keeps the ground grey even where alpha is 0. reduced then weights colour by
      // alpha, so this hidden grey does not bleed into the edge pixels.
      pixel[0] = pixel[1] = pixel[2] = grey[at];
      // Scales a coverage of 0..16 samples to 0..255 with rounding: 16 gives (4080 + 8) / 16 =
      // 255, 8 gives 128 and 1 gives 16.
      pixel[3] = static_cast<std::uint8_t>((inside * 255 + 8) / 16);
    }
  }
  return image;
}

IconImage reduced(const IconImage& image, int size) {
  // Asking for the same size is allowed; each target block is then exactly one source pixel, so
  // the image is copied unchanged.
  if (size <= 0 || size > image.size) throw std::invalid_argument("an icon is reduced, never enlarged");
  IconImage result;
  result.size = size;
  result.rgba.resize(static_cast<std::size_t>(size) * size * 4);
  const int from = image.size;
  for (int ty = 0; ty < size; ++ty) {
    // Integer bounds split the source into runs with no gaps and no overlaps. Because size <=
    // from, every run holds at least one row. For 256 to 48, rows 0 to 2 take source rows 0..4,
    // 5..9 and 10..15.
    const int y0 = ty * from / size, y1 = (ty + 1) * from / size;
    for (int tx = 0; tx < size; ++tx) {
      const int x0 = tx * from / size, x1 = (tx + 1) * from / size;
      std::uint64_t alphaSum = 0, count = 0;
      std::uint64_t colourSum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(y) * from + x) * 4];
          // Colour is weighted by alpha, so fully transparent pixels add nothing to the colour of
          // a partly covered block.
          for (int c = 0; c < 3; ++c) colourSum[c] += std::uint64_t{pixel[c]} * pixel[3];
          alphaSum += pixel[3];
          ++count;
        }
      }
      std::uint8_t* out = &result.rgba[(static_cast<std::size_t>(ty) * size + tx) * 4];
      for (int c = 0; c < 3; ++c)
        out[c] = static_cast<std::uint8_t>(alphaSum == 0 ? 0 : (colourSum[c] + alphaSum / 2) / alphaSum);
      // Alpha is the plain rounded mean over the block; count is at least 1 because of the check
      // against enlarging.
      out[3] = static_cast<std::uint8_t>((alphaSum + count / 2) / count);
    }
  }
  return result;
}

std::vector<std::uint8_t> pngFile(const IconImage& image) {
  // These are stb's global settings and are set again on every call. A filter value of -1 leaves
  // the per-row filter choice to the encoder.
  stbi_write_png_compression_level = 9;
  stbi_write_force_png_filter = -1;
  int length = 0;
  // The buffer is released with std::free, matching stb's default allocator.
  std::unique_ptr<unsigned char, decltype(&std::free)> encoded(
      stbi_write_png_to_mem(image.rgba.data(), image.size * 4, image.size, image.size, 4, &length), &std::free);
  if (!encoded) throw std::runtime_error("PNG encoding failed");
  return std::vector<std::uint8_t>(encoded.get(), encoded.get() + length);
}

std::vector<std::uint8_t> icoFile(const std::vector<IconImage>& images) {
  std::vector<std::vector<std::uint8_t>> pngs;
  for (const IconImage& image : images) {
    // Every image is checked before any byte is written, because a directory entry stores the side
    // in a single byte.
    if (image.size <= 0 || image.size > 256) throw std::invalid_argument("icon images are 1 to 256 pixels wide");
    pngs.push_back(pngFile(image));
  }
  std::vector<std::uint8_t> out;
  appendLittle(out, 0, 2);  // reserved
  appendLittle(out, 1, 2);  // an icon (2 would be a cursor)
  appendLittle(out, static_cast<std::uint32_t>(images.size()), 2);
  // Image data begins after the 6-byte header and one 16-byte entry per image; with four images
  // the first PNG starts at byte 70.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t k = 0; k < images.size(); ++k) {
    // A side of 256 does not fit in one byte, so the format stores it as 0.
    const std::uint32_t side = images[k].size == 256 ? 0 : static_cast<std::uint32_t>(images[k].size);
    appendLittle(out, side, 1);  // width
    appendLittle(out, side, 1);  // height
    appendLittle(out, 0, 1);     // no palette
    appendLittle(out, 0, 1);     // reserved
    appendLittle(out, 1, 2);     // colour planes
    appendLittle(out, 32, 2);    // bits per pixel
    appendLittle(out, static_cast<std::uint32_t>(pngs[k].size()), 4);
    appendLittle(out, offset, 4);
    // The offsets accumulate in the same order in which the blobs are appended below, so each
    // entry points at its own PNG.
    offset += static_cast<std::uint32_t>(pngs[k].size());
  }
  for (const auto& png : pngs) out.insert(out.end(), png.begin(), png.end());
  return out;
}

}  // namespace icongen
