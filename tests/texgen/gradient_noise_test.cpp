// Gradient noise tables, noise2, the octave sum and the perlinNoise operator.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "case_names.h"
#include "texgen/gradient_noise.h"
#include "texgen/texture_canvas.h"

namespace {

// Pixels are row-major with three bytes each; the offset is computed in size_t.
int stored(const TextureCanvas& canvas, int x, int y, int c) {
  return canvas.pixels()[(static_cast<std::size_t>(canvas.width()) * y + x) * 3 + c];
}

class SeededNoise : public ::testing::TestWithParam<int> {
 protected:
  // A fresh source and fresh noise are seeded before each test, with the parameter as the seed.
  void SetUp() override { noise.seedNoise(random, GetParam()); }
  RandomSource random;
  GradientNoise noise;
};

TEST_P(SeededNoise, TablesArePermutationAndUnitGradientsRepeatedPastTheLattice) {
  const auto& permutation = noise.permutation();
  const auto& gradients = noise.gradients();
  // 256 distinct values with a minimum of 0 and a maximum of 255 make entries 0..255 a permutation
  // of 0..255.
  std::set<int> seen(permutation.begin(), permutation.begin() + 256);
  EXPECT_EQ(seen.size(), 256u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 255);
  // Entries 256..513 repeat entries 0..257 in both tables.
  for (int i = 0; i < 258; ++i) {
    EXPECT_EQ(permutation[256 + i], permutation[i]) << i;
    EXPECT_EQ(gradients[256 + i].x, gradients[i].x) << i;
    EXPECT_EQ(gradients[256 + i].y, gradients[i].y) << i;
  }
  for (int i = 0; i < 256; ++i) {
    double length = std::hypot(gradients[i].x, gradients[i].y);
    // A zero-length gradient is allowed, as the degenerate cases below show; every other gradient
    // must be a unit vector.
    if (length != 0.0) {
      EXPECT_NEAR(length, 1.0, 1e-12) << i;
    }
  }
}

TEST_P(SeededNoise, DrawsOnceSeededAndThenSevenHundredSixtySevenTimes) {
  RandomSource expected;
  expected.srand(static_cast<std::uint32_t>(GetParam()));
  // Seeding calls srand(seed) and then takes exactly 767 draws, leaving the source in the same
  // state as these calls.
  for (int i = 0; i < 767; ++i) expected.rand();
  EXPECT_EQ(random.currentState(), expected.currentState());
}

TEST_P(SeededNoise, ZeroAtIntegerPointsAndNonZeroBetween) {
  // Lattice points give exactly 0, including negative ones and those past 256.
  const double points[][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 3}, {255, 255}, {256, 7}, {1000, 1000}, {-5, 12}};
  for (const auto& p : points) EXPECT_EQ(noise.noise2(p[0], p[1]), 0.0) << p[0] << ", " << p[1];
  double sumOfMagnitudes = 0.0;
  for (int i = 0; i < 100; ++i) {
    double value = noise.noise2(i * 0.37 + 0.1, i * 0.53 + 0.2);
    EXPECT_LT(std::fabs(value), 1.0);
    sumOfMagnitudes += std::fabs(value);
  }
  // Each sample lies below 1 in magnitude, yet the sum over 100 samples exceeds 1, so the noise is
  // not zero between lattice points.
  EXPECT_GT(sumOfMagnitudes, 1.0);
}

TEST_P(SeededNoise, FractalNoiseSumsOctavesAtDoublingFrequency) {
  const double x = 0.3;
  const double y = 1.7;
  EXPECT_EQ(noise.fractalNoise(x, y, 1), noise.noise2(x, y));
  EXPECT_EQ(noise.fractalNoise(x, y, 0), 0.0);
  EXPECT_EQ(noise.fractalNoise(x, y, -3), 0.0);
  double expected = noise.noise2(x, y) + noise.noise2(2 * x, 2 * y) * 0.5 + noise.noise2(4 * x, 4 * y) * 0.25;
  // Octave k samples at 2^k times the frequency with weight 2^-k: three octaves are 1, 0.5 and
  // 0.25 times noise2 at x, 2x and 4x; zero or negative counts give 0.
  EXPECT_DOUBLE_EQ(noise.fractalNoise(x, y, 3), expected);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededNoise, ::testing::Values(1, 155, 1998, 5115),
                         [](const ::testing::TestParamInfo<int>& seed) { return "Seed" + std::to_string(seed.param); });

struct DegenerateCase {
  int seed;
  int entry;  // both draws of this entry give rand() % 512 = 256
};

// PrintedName turns "seed 569" into the case name seed_569.
void PrintTo(const DegenerateCase& c, std::ostream* out) { *out << "seed " << c.seed; }

class DegenerateGradient : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateGradient, BecomesZeroInsteadOfDividingByZero) {
  const DegenerateCase& c = GetParam();
  RandomSource draws;
  draws.srand(static_cast<std::uint32_t>(c.seed));
  // Entry k is taken to use draws 2k and 2k + 1 after srand(seed); the ASSERTs confirm both give
  // 256 before the table is checked.
  for (int i = 0; i < 2 * c.entry; ++i) draws.rand();
  ASSERT_EQ(draws.rand() % 512, 256);
  ASSERT_EQ(draws.rand() % 512, 256);

  RandomSource random;
  GradientNoise noise;
  noise.seedNoise(random, c.seed);
  // This gradient becomes (0, 0) rather than the result of normalising a zero vector.
  EXPECT_EQ(noise.gradients()[c.entry].x, 0.0);
  EXPECT_EQ(noise.gradients()[c.entry].y, 0.0);
  // noise2 must stay finite over the whole 256 x 8 sample grid, which includes cells that use the
  // zero gradient.
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 8; ++y) ASSERT_TRUE(std::isfinite(noise.noise2(x + 0.5, y + 0.25))) << x << ", " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DegenerateGradient,
                         ::testing::Values(DegenerateCase{569, 90}, DegenerateCase{2067, 193},
                                           DegenerateCase{2540, 255}),
                         testsupport::PrintedName());

// ---- perlinNoise on a canvas ----

TEST(PerlinNoise, BlackWhereBothCoordinatesAreIntegersUnderSet) {
  RandomSource random;
  TextureCanvas canvas;
  canvas.create(256, 256);
  canvas.fill(9, 9, 9);
  canvas.setBlend('=');
  canvas.setChannel(0);
  // Two cells across 256 pixels put lattice points every 128 pixels, where the noise is 0, so the
  // set blend stores 0 there.
  canvas.perlinNoise(random, 1998, 2, 2, 10);
  for (auto [x, y] : {std::pair{0, 0}, {128, 0}, {0, 128}, {128, 128}}) {
    EXPECT_EQ(stored(canvas, x, y, 0), 0) << x << ", " << y;
  }
  int nonZero = 0;
  for (int x = 0; x < 256; ++x) nonZero += stored(canvas, x, 77, 0) != 0;
  // Row 77 lies off the lattice, so most of its pixels are non-zero; channel 1 keeps the fill
  // value 9.
  EXPECT_GT(nonZero, 200);
  EXPECT_EQ(stored(canvas, 10, 10, 1), 9) << "other channels untouched";
}

TEST(PerlinNoise, IntegerPointsKeepTheirValueUnderAddAndSubtract) {
  for (char op : {'-', '+'}) {
    RandomSource random;
    TextureCanvas canvas;
    canvas.create(256, 256);
    canvas.fill(100, 100, 100);
    canvas.setBlend(op);
    canvas.setChannel(2);
    canvas.perlinNoise(random, 1998, 2, 2, 10);
    // Zero noise leaves 100 unchanged under both blends, while (64, 64), in the middle of a cell,
    // must change.
    for (auto [x, y] : {std::pair{0, 0}, {128, 0}, {0, 128}, {128, 128}}) {
      EXPECT_EQ(stored(canvas, x, y, 2), 100) << op << " at " << x << ", " << y;
    }
    EXPECT_NE(stored(canvas, 64, 64, 2), 100) << op;
  }
}

TEST(PerlinNoise, DependsOnlyOnItsSeedNotOnEarlierDraws) {
  RandomSource first;
  RandomSource second;
  for (int i = 0; i < 431; ++i) second.rand();
  TextureCanvas a;
  TextureCanvas b;
  for (TextureCanvas* canvas : {&a, &b}) {
    canvas->create(256, 256);
    canvas->setBlend('=');
    canvas->setChannel(1);
  }
  a.perlinNoise(first, 5115, 20, 5, 10);
  b.perlinNoise(second, 5115, 20, 5, 10);
  EXPECT_EQ(a.pixels(), b.pixels());
  // Both sources end in the same state, so perlinNoise reseeds the source it is given instead of
  // continuing from earlier draws.
  EXPECT_EQ(first.currentState(), second.currentState());

  TextureCanvas other;
  other.create(256, 256);
  other.setChannel(1);
  other.perlinNoise(second, 5116, 20, 5, 10);
  EXPECT_NE(other.pixels(), a.pixels()) << "a different seed gives different noise";
}

TEST(PerlinNoise, MagnitudeReachingOneWrapsToItsLowEightBits) {
  // With seed 49, 8 x 8 cells and 8 octaves the sum at pixel (203, 243)
  // reaches 1.0046: 256 is stored as 0, not clamped to 255.
  RandomSource random;
  TextureCanvas canvas;
  canvas.create(256, 256);
  canvas.setBlend('=');
  canvas.setChannel(0);
  canvas.perlinNoise(random, 49, 8, 8, 8);
  // A stored 0 next to neighbours above 230 shows a peak whose value of 256 wrapped, not a dark
  // pixel.
  EXPECT_EQ(stored(canvas, 203, 243, 0), 0);
  EXPECT_GT(stored(canvas, 203, 242, 0), 230);
  EXPECT_GT(stored(canvas, 202, 243, 0), 230);
}

}  // namespace
