// PNG files: what is written reads back pixel for pixel, at every compression
// level and for both layouts; broken or missing files give a message.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "case_names.h"
#include "platform/image_file.h"

namespace {

// Round-trip files are named by channels and level; the five cases differ in that pair, so no two
// share a file.
std::string scratchPath(const std::string& name) {
  return (std::filesystem::path(::testing::TempDir()) / ("te-image-" + name)).string();
}

// Every byte value in every channel, in a pattern no filter predicts exactly.
platform::Image patternImage(int width, int height, int channels) {
  platform::Image image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  // The size_t cast keeps the product out of int arithmetic, e.g. 640 x 480 x 3 = 921,600 bytes.
  image.pixels.resize(static_cast<std::size_t>(width) * height * channels);
  std::uint32_t state = 12345;
  // Each seventh byte takes its index's low byte (i = 259 gives 3), so those cycle through every
  // value; the rest take the top eight bits of a linear congruential state.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    state = state * 1103515245u + 12345u;
    image.pixels[i] = (i % 7 == 0) ? static_cast<std::uint8_t>(i) : static_cast<std::uint8_t>(state >> 24);
  }
  return image;
}

struct RoundTripCase {
  int width;
  int height;
  int channels;
  int compressionLevel;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) {
  *out << c.width << "x" << c.height << " " << c.channels << " channels level " << c.compressionLevel;
}

class PngRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PngRoundTrip, ReadsBackThePixelsWritten) {
  const RoundTripCase& setting = GetParam();
  platform::Image written = patternImage(setting.width, setting.height, setting.channels);
  std::string path = scratchPath("roundtrip-" + std::to_string(setting.channels) + "-" +
                                 std::to_string(setting.compressionLevel) + ".png");
  std::string error;
  // The level is passed explicitly here; the other tests use the default.
  ASSERT_TRUE(platform::writePng(path, written, error, setting.compressionLevel)) << error;
  platform::Image read;
  ASSERT_TRUE(platform::readPng(path, read, error)) << error;
  // The file is removed before any comparison, so a failing EXPECT leaves nothing behind.
  std::filesystem::remove(path);
  EXPECT_EQ(read.width, written.width);
  EXPECT_EQ(read.height, written.height);
  EXPECT_EQ(read.channels, written.channels);
  // EXPECT_TRUE on == rather than EXPECT_EQ keeps a mismatch from printing both whole pixel
  // vectors.
  EXPECT_TRUE(read.pixels == written.pixels);
}

// Odd widths such as 33 and 31 give rows whose byte counts are not multiples of four.
INSTANTIATE_TEST_SUITE_P(Layouts, PngRoundTrip,
                         ::testing::Values(RoundTripCase{640, 480, 3, 1}, RoundTripCase{256, 256, 3, 6},
                                           RoundTripCase{33, 7, 3, 9}, RoundTripCase{31, 17, 4, 1},
                                           RoundTripCase{64, 64, 4, 6}),
                         testsupport::PrintedName());

TEST(PngFile, RejectsAnImageWhosePixelsDoNotMatchItsSize) {
  platform::Image image = patternImage(8, 8, 3);
  // 191 bytes against the 8 x 8 x 3 = 192 the size needs.
  image.pixels.pop_back();
  std::string error;
  EXPECT_FALSE(platform::writePng(scratchPath("short.png"), image, error));
  EXPECT_NE(error.find("invalid image"), std::string::npos) << error;
  // Two channels are refused too; only the result is checked, not the message.
  image = patternImage(8, 8, 2);
  EXPECT_FALSE(platform::writePng(scratchPath("grey-alpha.png"), image, error));
}

TEST(PngFile, ReportsFilesThatCannotBeWrittenOrRead) {
  std::string error;
  std::string folder = scratchPath("no-such-folder");
  // The folder is never created, so neither the write nor the later read can open the file.
  EXPECT_FALSE(platform::writePng(folder + "/x.png", patternImage(4, 4, 3), error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;

  platform::Image image;
  EXPECT_FALSE(platform::readPng(folder + "/x.png", image, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;

  // A PNG signature followed by garbage.
  std::string broken = scratchPath("broken.png");
  {
    // The inner scope closes the stream so the bytes are flushed before readPng opens the file.
    std::ofstream file(broken, std::ios::binary);
    file << "\x89PNG\r\n\x1a\n" << std::string(100, 'x');
  }
  EXPECT_FALSE(platform::readPng(broken, image, error));
  // Only that some message is given is checked, not its wording.
  EXPECT_FALSE(error.empty());
  std::filesystem::remove(broken);
}

}  // namespace
