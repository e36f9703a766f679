// The program's random source: a 32-bit linear congruential generator.
// state = state * 214013 + 2531011 (mod 2^32); rand() returns bits 16..30,
// 0..32767. The state starts at 1. The generated content depends on every
// draw happening in its fixed order, so all content code takes the source by
// reference and only the main thread draws.
#pragma once

#include <cstdint>

class RandomSource {
 public:
  static constexpr int RAND_LIMIT = 32767;  // largest value rand() returns

  void srand(std::uint32_t seed) { state = seed; }
  int rand() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
  std::uint32_t currentState() const { return state; }

 private:
  std::uint32_t state = 1;
};
