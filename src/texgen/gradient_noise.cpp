/*
 * seedNoise draws a gradient for each lattice point and shuffles a permutation from the random
 * source. It then copies the first 258 entries of both tables past entry 255, so index-plus-one
 * lookups and sums of two indices need no wrap. noise2 blends four corner gradients with an
 * s-curve, and fractalNoise sums its octaves.
 */
#include "texgen/gradient_noise.h"

#include <cmath>
#include <utility>

void GradientNoise::seedNoise(RandomSource& random, int seed) {
  random.srand(static_cast<std::uint32_t>(seed));
  for (int i = 0; i < LATTICE; ++i) {
    noisePermutation[i] = i;
    // Two separate statements: the x component is the first draw.
    double a = static_cast<double>(random.rand() % 512 - 256) / 256.0;
    double b = static_cast<double>(random.rand() % 512 - 256) / 256.0;
    double length = std::sqrt(a * a + b * b);
    if (length < DEGENERATE) {
      noiseGradients[i] = Gradient{0.0, 0.0};
    } else {
      noiseGradients[i] = Gradient{a / length, b / length};
    }
  }
  for (int i = LATTICE - 1; i >= 1; --i) {
    int j = random.rand() % LATTICE;
    std::swap(noisePermutation[i], noisePermutation[j]);
  }
  for (int i = 0; i < LATTICE + 2; ++i) {
    noisePermutation[LATTICE + i] = noisePermutation[i];
    noiseGradients[LATTICE + i] = noiseGradients[i];
  }
}

double GradientNoise::noise2(double x, double y) const {
  constexpr int MASK = LATTICE - 1;
  double tx = x + OFFSET;
  // The offset keeps tx positive, so the int cast truncates toward the lower lattice line; x =
  // 1.25 gives cell 4097 & 255 = 1 and fraction 0.25.
  int bx0 = static_cast<int>(tx) & MASK;
  int bx1 = (bx0 + 1) & MASK;
  double rx0 = tx - static_cast<int>(tx);
  double rx1 = rx0 - 1.0;
  double ty = y + OFFSET;
  int by0 = static_cast<int>(ty) & MASK;
  int by1 = (by0 + 1) & MASK;
  double ry0 = ty - static_cast<int>(ty);
  double ry1 = ry0 - 1.0;

  int i = noisePermutation[bx0];
  int j = noisePermutation[bx1];
  const Gradient& g00 = noiseGradients[noisePermutation[i + by0]];
  const Gradient& g10 = noiseGradients[noisePermutation[j + by0]];
  const Gradient& g01 = noiseGradients[noisePermutation[i + by1]];
  const Gradient& g11 = noiseGradients[noisePermutation[j + by1]];

  // s-curve 3t^2 - 2t^3
  double sx = rx0 * rx0 * (3.0 - 2.0 * rx0);
  double sy = ry0 * ry0 * (3.0 - 2.0 * ry0);

  // Each corner contributes its gradient dotted with the offset from that corner.
  double u = rx0 * g00.x + ry0 * g00.y;
  double v = rx1 * g10.x + ry0 * g10.y;
  double a = u + sx * (v - u);
  u = rx0 * g01.x + ry1 * g01.y;
  v = rx1 * g11.x + ry1 * g11.y;
  double b = u + sx * (v - u);
  return a + sy * (b - a);
}

double GradientNoise::fractalNoise(double x, double y, int octaves) const {
  // This shortcut returns the same value the loop would, since the loop's first term has amplitude
  // 1.
  if (octaves == 1) return noise2(x, y);
  double sum = 0.0;
  double amplitude = 1.0;
  for (int octave = 0; octave < octaves; ++octave) {
    sum += noise2(x, y) * amplitude;
    x *= 2.0;
    y *= 2.0;
    amplitude *= 0.5;
  }
  return sum;
}
