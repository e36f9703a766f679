#include "sequencer/loading_screen.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "gl_test_context.h"
#include "render/dot_text.h"
#include "shell/frame_presenter.h"

TEST(LoadingScreen, PercentTextPerStep) {
  EXPECT_EQ(loadingPercentText(1, 20), "<5.00|100.00>");
  EXPECT_EQ(loadingPercentText(11, 20), "<55.00|100.00>");
  EXPECT_EQ(loadingPercentText(20, 20), "<100.00|100.00>");
  EXPECT_EQ(loadingPercentText(3, 20), "<15.00|100.00>");
}

namespace {

int ignoreEvents(GlWindow&, const platform::Event&) { return 0; }

struct Box {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  void add(int x, int y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
};

}  // namespace

// Lays out the title at pitch 2 centred on x = 320 from y = 270, and the
// percentage at pitch 1 just below, white on opaque black.
TEST(LoadingScreen, TitleAndPercentageLandWhereTheLayoutPutsThem) {
  FramePresenter presenter;
  presenter.setOffscreen(true);
  if (presenter.create("test", 640, 480, 32, 16, ignoreEvents, false) != 0) GL_UNAVAILABLE("no GL context");
  glDisable(GL_DEPTH_TEST);

  std::vector<unsigned char> frame(640 * 480 * 4);
  presenter.beforeSwap = [&] {
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
  };
  TextPrinter text;
  showLoading(1, 20, presenter, text);

  Box title, percent;
  int nonWhite = 0;
  for (int row = 0; row < 480; ++row) {
    for (int x = 0; x < 640; ++x) {
      const unsigned char* p = &frame[(row * 640 + x) * 4];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      if (p[0] != 255 || p[1] != 255 || p[2] != 255) ++nonWhite;
      int y = 479 - row;  // overlay y grows downwards
      (y < 281 ? title : percent).add(x, y);
    }
  }
  EXPECT_EQ(nonWhite, 0);
  // 20 glyphs of 12 units: the first starts at 200, the dots of the last end before 440.
  EXPECT_EQ(title.minX, 200);
  EXPECT_LE(title.maxX, 439);
  EXPECT_GE(title.maxX, 430);
  EXPECT_EQ(title.minY, 270);
  EXPECT_EQ(title.maxY, 279);
  // "<5.00|100.00>": 13 glyphs of 6 units centred on 320, from 281 to 359.
  EXPECT_GE(percent.minX, 281);
  EXPECT_LE(percent.maxX, 358);
  EXPECT_EQ(percent.minY, 281);
  EXPECT_EQ(percent.maxY, 285);
  // The next frame starts from opaque black.
  EXPECT_EQ(presenter.clearColor.a, 1.0f);
  presenter.destroy();
}
