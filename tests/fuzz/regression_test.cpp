// Every input the fuzz target ever crashed on, replayed in the ordinary test
// builds (plain and sanitizer): each must load or be rejected, then play
// three seconds without fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "music/block_renderer.h"

namespace {

TEST(FuzzRegressions, EveryKeptInputPlaysSafely) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_REGRESSION_DIR)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream file(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string error;
    std::unique_ptr<XmSong> song = loadSong(std::span<const std::uint8_t>(bytes), &error);
    if (!song) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    BlockRenderer renderer(*song);
    std::vector<std::int16_t> pcm(2 * 884);
    for (int block = 0; block < 150; ++block) renderer.renderBlock(pcm.data(), 884);
    ++count;
  }
  RecordProperty("played", count);
}

}  // namespace
