// Two-dimensional gradient noise (Perlin's table-driven reference noise) and
// its octave sum. The tables are rebuilt from the program's random source by
// seedNoise, so a result depends only on the seed, never on earlier draws.
#pragma once

#include <array>

#include "render/random_source.h"

class GradientNoise {
 public:
  static constexpr int LATTICE = 256;            // B: lattice size, index mask LATTICE - 1
  static constexpr int TABLE_SIZE = 514;         // 2 * LATTICE + 2: the second half repeats 0 .. 257
  static constexpr int OFFSET = 4096;            // N: added to coordinates so they stay positive
  static constexpr double DEGENERATE = 0.00001;  // shorter gradients become (0, 0)

  struct Gradient {
    double x = 0.0;
    double y = 0.0;
  };

  // srand(seed), then per entry 0..255 two draws (x first) for a gradient
  // (rand() % 512 - 256) / 256 normalised, then a shuffle with one draw per
  // entry 255 down to 1: 767 draws after seeding.
  void seedNoise(RandomSource& random, int seed);
  // One octave; exactly 0 at integer points. Coordinates must be > -4096.
  double noise2(double x, double y) const;
  // Sum of octaves of noise2 at doubling frequency and halving amplitude;
  // 1 octave is noise2 itself, 0 or fewer give 0.
  double fractalNoise(double x, double y, int octaves) const;

  const std::array<int, TABLE_SIZE>& permutation() const { return noisePermutation; }
  const std::array<Gradient, TABLE_SIZE>& gradients() const { return noiseGradients; }

 private:
  std::array<int, TABLE_SIZE> noisePermutation{};
  std::array<Gradient, TABLE_SIZE> noiseGradients{};
};
