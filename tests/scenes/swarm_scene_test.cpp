/*
 * Tests the swarm scene's veil alpha, the sprite spacing along the vertices and whole rendered
 * frames. The frames are drawn on the shared show and read back from the back buffer. A frame
 * should be black exactly where the veil alpha is 1.
 */
#include "scenes/swarm_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "case_names.h"
#include "scene_fixture.h"

namespace {

struct VeilCase {
  float t;
  float alpha;
};

TEST(SwarmVeil, PulsesWithAThreeSecondPeriod) {
  const VeilCase cases[] = {{0.0f, 0.0f}, {0.75f, 0.70710678f}, {1.5f, 1.0f}, {3.0f, 0.0f}, {4.5f, 1.0f}};
  // The cases fit |sin(π t / 3)|. For example, 0.75 s gives sin(π / 4) ≈ 0.7071, and 4.5 s gives
  // |-1| = 1.
  for (const VeilCase& c : cases) EXPECT_NEAR(SwarmScene::veilAlpha(c.t), c.alpha, 1e-5f) << "t " << c.t;
}

TEST(SwarmSprites, EverySecondOrThirdVertexCarriesOne) {
  for (int i = 0; i < 2000; ++i) {
    const int step = SwarmScene::spriteStep(i);
    ASSERT_GE(step, 2) << "vertex " << i;
    ASSERT_LE(step, 3) << "vertex " << i;
  }
  EXPECT_EQ(SwarmScene::spriteStep(0), 2);
  EXPECT_EQ(SwarmScene::spriteStep(30), 3);  // |2 sin 30 deg| = 1
}

struct FrameCase {
  float t;
  bool black;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.t << " s"; }

class SwarmFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(SwarmFrame, IsBlackExactlyWhenTheVeilIsOpaque) {
  REQUIRE_GL();
  scenetest::SceneShow& show = scenetest::sharedShow();
  SwarmScene scene(show.services);
  show.presenter.clearColor = Color4{0.0f, 0.0f, 0.0f, 0.0f};
  scenetest::beginFrame(show);
  FrameInfo info;
  info.sceneTime = GetParam().t;
  scene.render(info);

  const std::vector<std::uint8_t> pixels = scenetest::readBackBuffer();
  const auto countAbove = [&pixels](std::uint8_t level) {
    return static_cast<std::size_t>(
        std::count_if(pixels.begin(), pixels.end(), [level](std::uint8_t value) { return value > level; }));
  };
  if (GetParam().black) {
    // A limit of 1 rather than 0 allows for rounding in blending.
    EXPECT_EQ(countAbove(1), 0u);
  } else {
    // The faint line loop alone stays below 64; the additive sprites show
    // through a transparent or thin veil.
    EXPECT_GT(countAbove(64), 10000u);
  }
}

// At 1.5 s and 4.5 s the veil alpha is 1. At 0 s it is 0, and at 0.5 s it is |sin(π / 6)| = 0.5.
INSTANTIATE_TEST_SUITE_P(VeilMoments, SwarmFrame,
                         ::testing::Values(FrameCase{0.0f, false}, FrameCase{0.5f, false}, FrameCase{1.5f, true},
                                           FrameCase{4.5f, true}),
                         testsupport::PrintedName());

}  // namespace
