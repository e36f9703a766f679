/*
 * Checks two of the greetings scene's pure functions. The cases fit a glow alpha of n / 40 for
 * copy n. They also fit a scroller that starts at x = 640 and moves left 80 units per second.
 */
#include "scenes/greetings_scene.h"

#include <gtest/gtest.h>

namespace {

TEST(GreetingsSceneGlow, CopiesFadeFromAQuarterToOneFortieth) {
  const struct {
    int n;
    float alpha;
  } cases[] = {{10, 0.25f}, {9, 0.225f}, {5, 0.125f}, {2, 0.05f}, {1, 0.025f}};
  for (const auto& c : cases) EXPECT_NEAR(GreetingsScene::glowAlpha(c.n), c.alpha, 1e-6) << "n = " << c.n;
}

TEST(GreetingsSceneScroller, EntersAtTheRightEdgeAndLeavesAfter23Point6Seconds) {
  EXPECT_FLOAT_EQ(GreetingsScene::scrollerX(0.0f), 640.0f);
  EXPECT_FLOAT_EQ(GreetingsScene::scrollerX(1.0f), 560.0f);
  // 208 characters of 6 units: the text's right end reaches x = 0 at 23.6 s.
  const float width = 6.0f * std::string(GreetingsScene::GREETINGS_TEXT).size();
  // At 23.6 s the scroller is at 640 - 80 × 23.6 = -1248, and the text is 6 × 208 = 1248 units
  // wide, so the two sum to zero.
  EXPECT_NEAR(GreetingsScene::scrollerX(23.6f) + width, 0.0f, 1e-3);
}

}  // namespace
