#include "scenes/fountain_scene.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace {

TEST(FountainSceneBlocks, TopEdgesFollowTheChainedJitter) {
  // Overlay y of each block's top edge, left to right, to two decimals.
  const float expected[FountainScene::BLOCK_COUNT] = {451.65f, 443.49f, 446.23f, 449.63f, 456.98f, 442.42f,
                                                      446.07f, 457.93f, 442.97f, 454.63f, 457.92f, 456.38f,
                                                      452.57f, 442.25f, 448.07f, 442.44f};
  const std::array<float, FountainScene::BLOCK_COUNT> tops = FountainScene::blockTops();
  for (int i = 0; i < FountainScene::BLOCK_COUNT; ++i) {
    EXPECT_NEAR(tops[i], expected[i], 0.006) << "block " << i;
  }
}

struct RingCase {
  float t;
  int k;
  float scale;  // ring size factor; opacity is 0.6 times it
};

void PrintTo(const RingCase& c, std::ostream* os) { *os << c.t << " s, ring " << c.k; }

class FountainSceneRings : public ::testing::TestWithParam<RingCase> {};

TEST_P(FountainSceneRings, SizeAndOpacityPulseWithTheirPhase) {
  const RingCase c = GetParam();
  EXPECT_NEAR(FountainScene::ringScale(c.t, c.k), c.scale, 1e-4);
  EXPECT_NEAR(FountainScene::ringOpacity(c.t, c.k), 0.6f * c.scale, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Phases, FountainSceneRings,
                         ::testing::Values(RingCase{0.0f, 0, 0.0f},       // ring 0 starts with no size and no opacity
                                           RingCase{0.0f, 3, 0.45399f},   // |sin 27°|
                                           RingCase{0.0f, 6, 0.58779f},   // |sin 216°|
                                           RingCase{3.0f, 0, 1.0f},       // full size a quarter period in
                                           RingCase{6.0f, 0, 0.0f},       // and gone again after 6 s
                                           RingCase{4.0f, 2, 0.78801f}),  // |sin 128°|
                         [](const ::testing::TestParamInfo<RingCase>& p) {
                           return "Ring" + std::to_string(p.param.k) + "At" +
                                  std::to_string(static_cast<int>(p.param.t)) + "s";
                         });

}  // namespace
