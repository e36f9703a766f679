// The show at other sizes than 640 x 480: every scene drawn at 1280 x 960 and
// reduced to 640 x 480 matches the scene drawn at 640 x 480, and at
// 1920 x 1080 the picture is 1440 x 1080 in the middle, between black bars.
//
// Each size is a run of its own: the program's start-up (content, loading
// screen, scene init) on a window of that size, then the ten scenes in play
// order, each from its first frame at 4 frames per second, as the show plays
// them (song position from the fixed order length); the frame 3 s into each
// scene is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "platform/image_file.h"
#include "program/capture.h"
#include "program/offline_music.h"
#include "program/program.h"
#include "render/lines.h"
#include "render/picture.h"

namespace {

constexpr double FPS = 4.0;                           // as the golden frames
constexpr double SHOT_SECONDS = 3.0;                  // into each scene
constexpr double ORDER_SECONDS = 293760.0 / 44100.0;  // 128 rows of 3 ticks at 144 BPM
constexpr int ROWS_PER_ORDER = 128;

int ignoreEvents(GlWindow&, const platform::Event&) { return 0; }

// What the sequencer hands the scene at play position p, sceneTime into it.
FrameInfo frameAt(int position, double sceneTime, double frameTime) {
  const int firstOrder = position == 0 ? 0 : Sequencer::SCENE_SWITCH_ORDERS[position - 1];
  const double songPosition = firstOrder + sceneTime / ORDER_SECONDS;
  FrameInfo info;
  info.sceneTime = static_cast<float>(sceneTime);
  info.frameTime = static_cast<float>(frameTime);
  info.order = static_cast<int>(songPosition);
  info.row = static_cast<int>((songPosition - info.order) * ROWS_PER_ORDER);
  info.endOrder = Sequencer::SCENE_SWITCH_ORDERS[position];
  return info;
}

struct SceneShots {
  bool ok = false;
  Picture picture;                                             // as placed on the window
  std::array<platform::Image, Sequencer::SCENE_COUNT> frames;  // whole drawable, rows top to bottom
};

// limits, when given, replace the GL's line width ranges once the window is
// made: the show then draws as on a GL with narrower lines.
SceneShots playScenes(int width, int height, const LineWidthLimits* limits = nullptr) {
  SceneShots shots;
  FrameClock clock;
  OfflineMusic music;
  Program program(music, clock);
  program.presenter.setOffscreen(true);
  program.presenter.setKeepPictureShape(true);
  if (program.presenter.create(WINDOW_CAPTION, width, height, 32, 16, ignoreEvents, false) != 0) return shots;
  if (limits) setLineWidthLimits(*limits);
  if (!program.startUp()) {
    program.presenter.destroy();
    return shots;
  }
  shots.picture = currentPicture();
  const long shotFrame = std::lround(SHOT_SECONDS * FPS);
  for (int position = 0; position < Sequencer::SCENE_COUNT; ++position) {
    platform::Image& image = shots.frames[static_cast<std::size_t>(position)];
    for (long k = 0; k <= shotFrame; ++k) {
      program.presenter.beforeSwap = nullptr;
      if (k == shotFrame) {
        program.presenter.beforeSwap = [&] {
          image.width = width;
          image.height = height;
          image.channels = 3;
          readFrame(width, height, image.pixels);
        };
      }
      program.scenes[static_cast<std::size_t>(position)]->render(frameAt(position, k / FPS, k == 0 ? 0.0 : 1.0 / FPS));
      program.presenter.present();
    }
  }
  program.presenter.beforeSwap = nullptr;
  program.sequencer.shutDown();
  program.presenter.destroy();
  shots.ok = true;
  return shots;
}

// The picture's pixels out of a whole frame (area in GL window coordinates).
platform::Image cropPicture(const platform::Image& frame, const PixelRect& area) {
  platform::Image picture;
  picture.width = area.width;
  picture.height = area.height;
  picture.channels = 3;
  picture.pixels.resize(static_cast<std::size_t>(area.width) * area.height * 3);
  const int top = frame.height - area.y - area.height;  // first row, counted from the top
  for (int y = 0; y < area.height; ++y) {
    const std::uint8_t* from = &frame.pixels[(static_cast<std::size_t>(top + y) * frame.width + area.x) * 3];
    std::copy_n(from, static_cast<std::size_t>(area.width) * 3,
                &picture.pixels[static_cast<std::size_t>(y) * area.width * 3]);
  }
  return picture;
}

// Box-filter resampling to width x height: each output pixel is the average
// of the input area it covers (fractional edges weighted), the way a picture
// of k times the size averages down to the composed one.
platform::Image reduce(const platform::Image& image, int width, int height) {
  const double fx = static_cast<double>(image.width) / width;
  const double fy = static_cast<double>(image.height) / height;
  platform::Image out;
  out.width = width;
  out.height = height;
  out.channels = 3;
  out.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  // Weights of the input columns (rows) that output column (row) i covers.
  auto spans = [](int outSize, double factor, int inSize) {
    std::vector<std::vector<std::pair<int, double>>> result(static_cast<std::size_t>(outSize));
    for (int i = 0; i < outSize; ++i) {
      const double begin = i * factor;
      const double end = (i + 1) * factor;
      for (int j = static_cast<int>(begin); j < std::min(inSize, static_cast<int>(std::ceil(end))); ++j) {
        const double weight = std::min<double>(end, j + 1) - std::max<double>(begin, j);
        if (weight > 0) result[static_cast<std::size_t>(i)].push_back({j, weight / factor});
      }
    }
    return result;
  };
  const auto columns = spans(width, fx, image.width);
  const auto rows = spans(height, fy, image.height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0};
      for (const auto& [row, wy] : rows[static_cast<std::size_t>(y)]) {
        for (const auto& [column, wx] : columns[static_cast<std::size_t>(x)]) {
          const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(row) * image.width + column) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * wx * wy;
        }
      }
      for (int c = 0; c < 3; ++c) {
        out.pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
            static_cast<std::uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
      }
    }
  }
  return out;
}

// The per-channel difference a - b of two pictures of one size, blurred with
// a Gaussian of sigma pixels: its largest magnitude and where.
struct Difference {
  double worst = 0.0;
  int x = 0, y = 0;  // pixel, origin top-left
};

Difference blurredDifference(const platform::Image& a, const platform::Image& b, double sigma) {
  const int w = a.width;
  const int h = a.height;
  std::vector<double> diff(a.pixels.size());
  for (std::size_t i = 0; i < diff.size(); ++i) diff[i] = static_cast<double>(a.pixels[i]) - b.pixels[i];
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
  double total = 0;
  for (int k = -radius; k <= radius; ++k) {
    total += kernel[static_cast<std::size_t>(k + radius)] = std::exp(-k * k / (2 * sigma * sigma));
  }
  for (double& v : kernel) v /= total;
  // Separable: along rows, then along columns (edges clamped).
  auto pass = [&](const std::vector<double>& in, std::vector<double>& out, int dx, int dy) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < 3; ++c) {
          double sum = 0;
          for (int k = -radius; k <= radius; ++k) {
            const int xx = std::clamp(x + k * dx, 0, w - 1);
            const int yy = std::clamp(y + k * dy, 0, h - 1);
            sum += kernel[static_cast<std::size_t>(k + radius)] * in[(static_cast<std::size_t>(yy) * w + xx) * 3 + c];
          }
          out[(static_cast<std::size_t>(y) * w + x) * 3 + c] = sum;
        }
      }
    }
  };
  std::vector<double> across(diff.size());
  pass(diff, across, 1, 0);
  pass(across, diff, 0, 1);
  Difference result;
  for (std::size_t i = 0; i < diff.size(); ++i) {
    if (std::fabs(diff[i]) > result.worst) {
      result.worst = std::fabs(diff[i]);
      result.x = static_cast<int>(i / 3 % static_cast<std::size_t>(w));
      result.y = static_cast<int>(i / 3 / static_cast<std::size_t>(w));
    }
  }
  return result;
}

// How far a picture reduced from a larger size may differ from the composed
// one, as the largest per-channel difference of the two after a Gaussian blur
// of BLUR_SIGMA pixels.
//
// The blur forgives where the two sizes legitimately place things
// differently. A one-pixel line on an exact pixel boundary (overlay lines lie
// on whole units) is drawn into one row at 640 x 480, but at twice the size
// its two rows straddle the boundary and reduce to two half rows: the same
// ink, half a pixel away. Blurred, a line's ink moved by half a pixel changes
// little; what is left is a full-contrast edge moved by half a pixel, where
// such a line meets a dark area: 255 x 0.5 x 1 / (sigma sqrt(2 pi)) = 25.4 at
// sigma 2. Texture detail from the finer mipmap level differs by up to about
// 16 over areas, never that much at an edge. Measured: at most 25.8 over the
// ten scenes at 1280 x 960. A line drawn one pixel wide at 1280 x 960 (its
// width not scaled) loses half its ink: 36 to 48 in the title, credits and
// deja-vu scenes; a glow capture that misses the picture's corner: 173.
constexpr double BLUR_SIGMA = 2.0;
constexpr double DOUBLE_SIZE_TOLERANCE = 30.0;
// At 1920 x 1080 the scale is 2.25: a one-pixel line should be 2.25 pixels
// wide and is drawn 2 wide (GL rounds the width of aliased lines), and edges
// fall on quarter pixels of the composed picture; measured at most 34.3.
constexpr double FULL_HD_TOLERANCE = 40.0;

std::string describe(const Difference& d) {
  return std::to_string(d.worst) + " at (" + std::to_string(d.x) + ", " + std::to_string(d.y) + ")";
}

}  // namespace

TEST(ScaledFrames, DoubleSizeReducedToTheComposedSizeMatchesIt) {
  const SceneShots composed = playScenes(640, 480);
  if (!composed.ok) GL_UNAVAILABLE("no GL context");
  const SceneShots doubled = playScenes(1280, 960);
  ASSERT_TRUE(doubled.ok);
  ASSERT_EQ(doubled.picture.area.width, 1280);
  for (int scene = 0; scene < Sequencer::SCENE_COUNT; ++scene) {
    const platform::Image reduced = reduce(doubled.frames[static_cast<std::size_t>(scene)], 640, 480);
    const Difference d = blurredDifference(reduced, composed.frames[static_cast<std::size_t>(scene)], BLUR_SIGMA);
    EXPECT_LE(d.worst, DOUBLE_SIZE_TOLERANCE) << "scene " << scene << ": " << describe(d);
  }
}

// On a GL that draws lines 1 pixel wide only, the double size's lines (2 and
// 4 pixels) are drawn as quads, and the picture still reduces to the composed
// one (where thin lines would lose half their ink: 36 to 48, see above).
TEST(ScaledFrames, DoubleSizeOnAGlWithOnlyThinLinesMatchesToo) {
  const SceneShots composed = playScenes(640, 480);
  if (!composed.ok) GTEST_SKIP() << "no GL context";
  const LineWidthLimits onePixel{{1.0f, 1.0f}, {1.0f, 1.0f}};
  const SceneShots doubled = playScenes(1280, 960, &onePixel);
  ASSERT_TRUE(doubled.ok);
  for (int scene = 0; scene < Sequencer::SCENE_COUNT; ++scene) {
    const platform::Image reduced = reduce(doubled.frames[static_cast<std::size_t>(scene)], 640, 480);
    const Difference d = blurredDifference(reduced, composed.frames[static_cast<std::size_t>(scene)], BLUR_SIGMA);
    EXPECT_LE(d.worst, DOUBLE_SIZE_TOLERANCE) << "scene " << scene << ": " << describe(d);
  }
}

// 1920 x 1080: the picture is the middle 1440 x 1080, the bars beside it are
// black in every scene (the white and coloured backgrounds included) and the
// picture, reduced, is the composed one.
TEST(ScaledFrames, FullHdIsThePictureBetweenBlackBars) {
  const SceneShots composed = playScenes(640, 480);
  if (!composed.ok) GL_UNAVAILABLE("no GL context");
  const SceneShots hd = playScenes(1920, 1080);
  ASSERT_TRUE(hd.ok);
  const PixelRect area = hd.picture.area;
  EXPECT_EQ(area.x, 240);
  EXPECT_EQ(area.y, 0);
  EXPECT_EQ(area.width, 1440);
  EXPECT_EQ(area.height, 1080);

  int left = 1920, right = -1, top = 1080, bottom = -1;  // lit pixels of all scenes
  for (int scene = 0; scene < Sequencer::SCENE_COUNT; ++scene) {
    const platform::Image& frame = hd.frames[static_cast<std::size_t>(scene)];
    long litBarPixels = 0;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const std::uint8_t* rgb = &frame.pixels[(static_cast<std::size_t>(y) * frame.width + x) * 3];
        if ((rgb[0] | rgb[1] | rgb[2]) == 0) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        litBarPixels += x < 240 || x >= 1680;
      }
    }
    EXPECT_EQ(litBarPixels, 0) << "scene " << scene;

    const platform::Image reduced = reduce(cropPicture(frame, area), 640, 480);
    const Difference d = blurredDifference(reduced, composed.frames[static_cast<std::size_t>(scene)], BLUR_SIGMA);
    EXPECT_LE(d.worst, FULL_HD_TOLERANCE) << "scene " << scene << ": " << describe(d);
  }
  // The scenes with light backgrounds reach every edge of the picture, and only those.
  EXPECT_EQ(left, 240);
  EXPECT_EQ(right, 1679);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 1079);
}
