// Every input the fuzz target ever failed on, replayed in the ordinary test
// builds (plain and sanitizer) as the fuzz target plays it: each must load
// within the memory bound or be rejected with a message, then play without
// fault on every mixing loop this processor runs, all loops giving the same
// sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "input_play.h"

namespace {

TEST(FuzzRegressions, EveryKeptInputLoadsWithinTheBoundAndPlaysAlikeOnEveryKernel) {
  int inputs = 0;
  int played = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_REGRESSION_DIR)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
    ++inputs;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream file(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    InputPlay portable = playInput(bytes, MixKernel::Portable);
    EXPECT_LE(portable.loadPeak, static_cast<std::int64_t>(portable.loadBound)) << "bytes held by the loader";
    if (!portable.loaded) {
      EXPECT_FALSE(portable.error.empty());
      continue;
    }
    ++played;
    if (!Mixer::kernelAvailable(MixKernel::Avx2)) continue;
    InputPlay avx2 = playInput(bytes, MixKernel::Avx2);
    ASSERT_TRUE(avx2.loaded);
    EXPECT_EQ(avx2.soundDigest, portable.soundDigest) << "the AVX2 loop's sound differs from the portable loop's";
  }
  EXPECT_GT(inputs, 0) << "no inputs in " << FUZZ_REGRESSION_DIR;
  RecordProperty("inputs", inputs);
  RecordProperty("played", played);
}

}  // namespace
