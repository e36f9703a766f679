#include "scenes/echo_scene.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <string>
#include <vector>

#include "scene_fixture.h"

namespace {

TEST(EchoSceneEchoes, FadeFromAThirdToAlmostNothing) {
  const float expected[EchoScene::ECHO_COUNT] = {0.35f,     0.316667f, 0.283333f, 0.25f,     0.216667f,
                                                 0.183333f, 0.15f,     0.116667f, 0.083333f, 0.05f};
  for (int i = 0; i < EchoScene::ECHO_COUNT; ++i) EXPECT_NEAR(EchoScene::echoAlpha(i), expected[i], 1e-6) << i;
}

struct FlashCase {
  int order;
  int row;
  bool flash;
};

void PrintTo(const FlashCase& c, std::ostream* os) { *os << "order " << c.order << " row " << c.row; }

class EchoSceneFlash : public scenetest::SceneTest, public ::testing::WithParamInterface<FlashCase> {
 protected:
  // A coarse grid of overlay pixels of a frame rendered at t = 1.25 s.
  static std::vector<std::array<int, 3>> frameAt(int order, int row) {
    EchoScene scene(show());
    beginFrame(0.0f, 0.0f, 0.0f);
    FrameInfo info;
    info.sceneTime = 1.25f;
    info.order = order;
    info.row = row;
    info.endOrder = 20;
    scene.render(info);
    glFinish();
    std::vector<std::array<int, 3>> samples;
    for (int y = 10; y < 480; y += 47) {
      for (int x = 10; x < 640; x += 57) samples.push_back(overlayPixel(x, y));
    }
    return samples;
  }
};

TEST_P(EchoSceneFlash, WhiteVeilOnlyOnBeatRowsOfOrdersFourToTwentyFour) {
  const FlashCase c = GetParam();
  // A first frame settles the state later frames inherit (the single-texture
  // set-up clamps the texture bound before it, so the first frame differs).
  frameAt(16, 1);
  // Row 1 is never a beat row: the picture without the flash.
  const std::vector<std::array<int, 3>> plain = frameAt(16, 1);
  const std::vector<std::array<int, 3>> frame = frameAt(c.order, c.row);
  ASSERT_EQ(plain.size(), frame.size());
  for (std::size_t i = 0; i < frame.size(); ++i) {
    for (int ch = 0; ch < 3; ++ch) {
      if (c.flash) {
        // White at 0.65 over the picture.
        const double veiled = 0.35 * plain[i][ch] + 0.65 * 255.0;
        EXPECT_NEAR(frame[i][ch], veiled, 2.0) << "sample " << i;
      } else {
        EXPECT_EQ(frame[i][ch], plain[i][ch]) << "sample " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SongPositions, EchoSceneFlash,
                         ::testing::Values(FlashCase{16, 0, true}, FlashCase{16, 8, true}, FlashCase{19, 120, true},
                                           FlashCase{4, 0, true}, FlashCase{24, 120, true}, FlashCase{16, 9, false},
                                           FlashCase{16, 127, false}, FlashCase{3, 0, false}, FlashCase{25, 0, false}),
                         [](const ::testing::TestParamInfo<FlashCase>& p) {
                           return "Order" + std::to_string(p.param.order) + "Row" + std::to_string(p.param.row);
                         });

}  // namespace
