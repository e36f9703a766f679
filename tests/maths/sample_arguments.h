// Reproducible arguments for the maths tests: SplitMix64 integers turned into
// doubles with exact operations only, so every platform draws the same bits.
#pragma once

#include <cmath>
#include <cstdint>

class SampleArguments {
 public:
  explicit SampleArguments(std::uint64_t seed) : state(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }

  // Uniform in [low, high]: low + (high - low) u with u a multiple of 2^-53 in [0, 1).
  double uniform(double low, double high) {
    const double u = std::ldexp(static_cast<double>(next() >> 11), -53);
    const double span = high - low;
    const double offset = span * u;
    return low + offset;
  }

  // A significand uniform in [1, 2) times 2^e, e uniform among the integers
  // lowExponent .. highExponent: every binade equally often. A random sign
  // when withSign is set.
  double binades(int lowExponent, int highExponent, bool withSign) {
    const auto count = static_cast<std::uint64_t>(highExponent - lowExponent + 1);
    const int e = lowExponent + static_cast<int>(next() % count);
    const double value = std::ldexp(uniform(1.0, 2.0), e);
    return withSign && (next() & 1) ? -value : value;
  }

 private:
  std::uint64_t state;
};
