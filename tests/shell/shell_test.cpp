#include <GL/gl.h>
#include <gtest/gtest.h>

#include "shell/frame_presenter.h"
#include "shell/perf_timer.h"

namespace {

int ignoreEvents(GlWindow&, const platform::Event&) { return 0; }

std::array<unsigned char, 4> centrePixel() {
  std::array<unsigned char, 4> rgba{};
  glReadBuffer(GL_BACK);
  glReadPixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

}  // namespace

TEST(PerfTimer, RestartMovesTheStartPoint) {
  PerfTimer timer;
  timer.restart(0.0);
  double first = timer.elapsed();
  EXPECT_GE(first, 0.0);
  EXPECT_GE(timer.elapsed(), first);  // never runs backwards
  timer.restart(2.5);
  double shifted = timer.elapsed();
  EXPECT_GE(shifted, 2.5);
  EXPECT_LT(shifted, 2.5 + 60.0);  // counts from the offset, not from the old start
}

class Presenter : public ::testing::Test {
 protected:
  void SetUp() override {
    presenter.setOffscreen(true);
    if (presenter.create("test", 640, 480, 32, 16, ignoreEvents, false) != 0) GTEST_SKIP() << "no GL context";
  }
  void TearDown() override { presenter.destroy(); }
  FramePresenter presenter;
};

TEST_F(Presenter, DefaultViewportIsTheWindow) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
}

TEST_F(Presenter, ClearColourChosenDuringAFrameColoursTheNextOne) {
  glClearDepth(1.0);
  presenter.clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
  EXPECT_EQ(presenter.present(), FramePresenter::PRESENT_OK);
  auto next = centrePixel();
  EXPECT_EQ(next[0], 0);
  EXPECT_EQ(next[2], 255);
  GLfloat depth = 0.0f;
  glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_FLOAT_EQ(depth, 1.0f);

  // A frame that never sets it inherits the previous colour.
  EXPECT_EQ(presenter.present(), FramePresenter::PRESENT_OK);
  EXPECT_EQ(centrePixel()[2], 255);
}

TEST_F(Presenter, FrameHookSeesTheFinishedFrameBeforeTheClear) {
  presenter.clearColor = {0.0f, 0.0f, 0.0f, 1.0f};
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  std::array<unsigned char, 4> seen{};
  presenter.beforeSwap = [&] { seen = centrePixel(); };
  presenter.present();
  EXPECT_EQ(seen[0], 255);
  EXPECT_EQ(centrePixel()[0], 0);
}

TEST(GlWindow, DestroyIsSafeOnAWindowNeverCreated) {
  GlWindow window;
  EXPECT_EQ(window.destroy(), 0);
  EXPECT_EQ(window.destroy(), 0);
}
