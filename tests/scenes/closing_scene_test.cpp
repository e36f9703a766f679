/*
 * Checks ClosingScene's ending fade. fadeAlpha draws nothing up to 6 s, then rises in a straight
 * line to 1 at 8 s and stays there. A frame rendered on white darkens a sample pixel to match,
 * until the whole frame is black.
 */
#include "scenes/closing_scene.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "scene_fixture.h"

namespace {

// "T7_25" for 7.25 s: test names from the scene time.
std::string timeName(float t) {
  // Rounds to hundredths: 9.8 gives 980, hence "T9_80". The remainder is not zero-padded, so 6.0
  // gives "T6_0".
  const int hundredths = static_cast<int>(t * 100.0f + 0.5f);
  std::string name = "T";
  name += std::to_string(hundredths / 100);
  name += '_';
  name += std::to_string(hundredths % 100);
  return name;
}

struct FadeCase {
  float t;
  bool drawn;
  float alpha;
};

void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.t << " s"; }

class ClosingSceneFade : public ::testing::TestWithParam<FadeCase> {};

TEST_P(ClosingSceneFade, BlackOverlayAfterSixSecondsReachingFullAtEight) {
  const FadeCase c = GetParam();
  const std::optional<float> alpha = ClosingScene::fadeAlpha(c.t);
  ASSERT_EQ(alpha.has_value(), c.drawn);
  if (c.drawn) {
    EXPECT_NEAR(*alpha, c.alpha, 1e-6);
  }
}

// Between 6 and 8 s alpha is (t - 6) / 2, so 6.5 s gives 0.25. At exactly 6 s no overlay is drawn.
INSTANTIATE_TEST_SUITE_P(Times, ClosingSceneFade,
                         ::testing::Values(FadeCase{0.0f, false, 0.0f}, FadeCase{6.0f, false, 0.0f},
                                           FadeCase{6.5f, true, 0.25f}, FadeCase{7.0f, true, 0.5f},
                                           FadeCase{8.0f, true, 1.0f}, FadeCase{8.25f, true, 1.0f},
                                           FadeCase{9.8f, true, 1.0f}, FadeCase{60.0f, true, 1.0f}),
                         [](const ::testing::TestParamInfo<FadeCase>& p) { return timeName(p.param.t); });

struct FramePixelCase {
  float t;
  int level;  // grey level of the white mask at (600, 40) after the fade
};

void PrintTo(const FramePixelCase& c, std::ostream* os) { *os << c.t << " s"; }

class ClosingSceneFrame : public scenetest::SceneTest, public ::testing::WithParamInterface<FramePixelCase> {};

TEST_P(ClosingSceneFrame, MaskDarkensWithTheFadeAndTheWholeFrameEndsBlack) {
  const FramePixelCase c = GetParam();
  ClosingScene scene(show());
  beginFrame(1.0f, 1.0f, 1.0f);
  FrameInfo info;
  info.sceneTime = c.t;
  info.order = 26;
  scene.render(info);
  glFinish();
  const std::array<int, 3> mask = overlayPixel(600, 40);
  // At 7 s alpha is 0.5, so white becomes about 128, within 1.
  for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(mask[ch], c.level, 1) << "channel " << ch;
  if (c.level == 0) {
    // Window, captions and frames are all gone.
    for (int y = 5; y < 480; y += 25) {
      for (int x = 5; x < 640; x += 25) EXPECT_EQ(overlayPixel(x, y), (std::array<int, 3>{0, 0, 0})) << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Times, ClosingSceneFrame,
                         ::testing::Values(FramePixelCase{0.0f, 255}, FramePixelCase{6.0f, 255},
                                           FramePixelCase{7.0f, 128}, FramePixelCase{8.0f, 0}, FramePixelCase{9.0f, 0}),
                         [](const ::testing::TestParamInfo<FramePixelCase>& p) { return timeName(p.param.t); });

}  // namespace
