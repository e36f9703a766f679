// Golden frames: the show rendered offline at 4 frames per second, one frame
// of each scene 3 s after it starts, compared with reference pictures at a
// tolerance. Catches any drift in content generation, scene drawing or the
// song position that drives them. TE_UPDATE_GOLDEN=1 rewrites the references
// (explain why in the commit).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "gl_test_context.h"
#include "platform/image_file.h"
#include "program/capture.h"
#include "program/offline_music.h"
#include "program/program.h"

namespace {

constexpr int FPS = 4;
// Frame index of each scene's picture: 3 s after its start (0, 26.64, 46.63,
// 66.61, 73.27, 93.26, 106.58, 133.22, 146.55, 173.19 s).
const std::map<long, int> GOLDEN_FRAMES = {{12, 0},  {119, 1}, {199, 2}, {278, 3}, {305, 4},
                                           {385, 5}, {438, 6}, {545, 7}, {598, 8}, {705, 9}};

int ignoreEvents(GlWindow&, const platform::Event&) { return 0; }

platform::Image frameImage() {
  platform::Image image;
  image.width = 640;
  image.height = 480;
  image.channels = 3;
  readFrame(640, 480, image.pixels);
  return image;
}

struct Difference {
  double meanAbsolute = 0.0;   // per channel, 0..255
  double farPixelShare = 0.0;  // share of pixels with a channel off by more than 48
};

Difference compare(const platform::Image& a, const platform::Image& b) {
  Difference difference;
  long far = 0;
  double total = 0.0;
  for (std::size_t pixel = 0; pixel < a.pixels.size() / 3; ++pixel) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      int d = std::abs(a.pixels[pixel * 3 + c] - b.pixels[pixel * 3 + c]);
      total += d;
      worst = std::max(worst, d);
    }
    if (worst > 48) ++far;
  }
  difference.meanAbsolute = total / static_cast<double>(a.pixels.size());
  difference.farPixelShare = static_cast<double>(far) / static_cast<double>(a.pixels.size() / 3);
  return difference;
}

}  // namespace

TEST(GoldenFrames, EverySceneMatchesItsReferencePicture) {
  FrameClock clock;
  OfflineMusic music;
  Program program(music, clock);
  program.presenter.setOffscreen(true);
  if (program.presenter.create(WINDOW_CAPTION, 640, 480, 32, 16, ignoreEvents, false) != 0) {
    GL_UNAVAILABLE("no GL context");
  }
  ASSERT_TRUE(program.startUp());
  const bool update = std::getenv("TE_UPDATE_GOLDEN") != nullptr;

  std::map<int, platform::Image> frames;
  long frame = 0;
  program.presenter.beforeSwap = [&] {
    auto wanted = GOLDEN_FRAMES.find(frame);
    if (wanted != GOLDEN_FRAMES.end()) frames[wanted->second] = frameImage();
  };
  for (; frame <= GOLDEN_FRAMES.rbegin()->first && !program.sequencer.quitRequested; ++frame) {
    clock.now = static_cast<double>(frame) / FPS;
    music.advanceTo(clock.now);
    program.sequencer.frameTick();
  }
  program.presenter.beforeSwap = nullptr;
  program.sequencer.shutDown();
  program.presenter.destroy();
  ASSERT_EQ(frames.size(), GOLDEN_FRAMES.size());

  for (const auto& [scene, image] : frames) {
    std::string path = std::string(GOLDEN_DIR) + "/scene-" + std::to_string(scene) + ".png";
    std::string error;
    if (update) {
      ASSERT_TRUE(platform::writePng(path, image, error, 9)) << error;
      continue;
    }
    platform::Image reference;
    ASSERT_TRUE(platform::readPng(path, reference, error)) << error;
    ASSERT_EQ(reference.width, 640);
    ASSERT_EQ(reference.height, 480);
    ASSERT_EQ(reference.channels, 3);
    Difference difference = compare(image, reference);
    EXPECT_LT(difference.meanAbsolute, 2.0) << "scene " << scene;
    EXPECT_LT(difference.farPixelShare, 0.01) << "scene " << scene;
  }
}
