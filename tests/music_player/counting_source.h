// A stand-in song for the output tests: block n (counted from the last
// restart) holds a sample pattern and a position that only n determines, so a
// test can tell which block ended up where.
#pragma once

#include <atomic>
#include <cstdint>

#include "music/player/wave_output.h"

class CountingSource : public BlockSource {
 public:
  static std::int16_t sampleOf(int block, std::size_t index) {
    return static_cast<std::int16_t>((block * 1769 + static_cast<int>(index) * 3) & 0x7FFF);
  }
  // The position at the end of block n: one row per block, 64 rows per order.
  static SongPosition positionOf(int block) { return {(block + 1) / 64, (block + 1) % 64}; }

  void reset() override {
    restarts.fetch_add(1);
    rendered.store(0);
  }
  SongPosition renderBlock(std::int16_t* pcm, int frames) override {
    int block = rendered.load();
    lastFrames.store(frames);
    for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(frames); ++i) pcm[i] = sampleOf(block, i);
    rendered.store(block + 1);
    return positionOf(block);
  }

  // Written by whichever thread renders, read by the test.
  std::atomic<int> restarts{0};
  std::atomic<int> rendered{0};    // blocks since the last restart
  std::atomic<int> lastFrames{0};  // frames asked for by the last render
};
