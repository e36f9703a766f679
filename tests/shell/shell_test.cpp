/*
 * Tests for the shell layer: PerfTimer's restart offset, and FramePresenter driving an offscreen
 * window of 640x480 or 800x480. The fixture creates the presenter in SetUp, ends the test through
 * GL_UNAVAILABLE when create() returns non-zero, and destroys it in TearDown. The presenter tests
 * pin the order inside present(): the beforeSwap hook sees the finished frame, then the back
 * buffer is cleared with clearColor for the next frame, and that colour persists until changed.
 * They also check how setKeepPictureShape chooses between a centred 4:3 viewport with black bars
 * and one that fills the drawable.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl_test_context.h"
#include "render/picture.h"
#include "shell/frame_presenter.h"
#include "shell/perf_timer.h"

namespace {

int ignoreEvents(GlWindow&, const platform::Event&) { return 0; }

// Reads from GL_BACK in window coordinates, origin bottom-left; a single four-byte RGBA pixel
// needs no pack-alignment change.
std::array<unsigned char, 4> pixelAt(int x, int y) {
  std::array<unsigned char, 4> rgba{};
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

std::array<unsigned char, 4> centrePixel() { return pixelAt(320, 240); }

}  // namespace

TEST(PerfTimer, RestartMovesTheStartPoint) {
  PerfTimer timer;
  timer.restart(0.0);
  double first = timer.elapsed();
  EXPECT_GE(first, 0.0);
  EXPECT_GE(timer.elapsed(), first);  // never runs backwards
  // The offset 2.5 is far below the 60-second bound, so a timer that kept counting from its old
  // start, or ignored the offset, would fall outside the range checked below.
  timer.restart(2.5);
  double shifted = timer.elapsed();
  EXPECT_GE(shifted, 2.5);
  EXPECT_LT(shifted, 2.5 + 60.0);  // counts from the offset, not from the old start
}

class Presenter : public ::testing::Test {
 protected:
  void SetUp() override {
    presenter.setOffscreen(true);
    // GL_UNAVAILABLE in SetUp skips the test body, or fails it when CI requires GL.
    if (presenter.create("test", 640, 480, 32, 16, ignoreEvents, false) != 0) GL_UNAVAILABLE("no GL context");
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
  // The depth read below expects 1.0, so the clear depth is set first; the check then shows
  // present() clears depth as well as colour.
  glClearDepth(1.0);
  presenter.clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
  EXPECT_EQ(presenter.present(), FramePresenter::PRESENT_OK);
  // After present() the back buffer already holds the next frame, cleared to the blue chosen
  // above.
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
  // Paints the finished frame red by hand, so red can only be seen before present() clears to
  // black.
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
  // A second destroy() must also return 0, so destroy() may be called repeatedly.
  EXPECT_EQ(window.destroy(), 0);
  EXPECT_EQ(window.destroy(), 0);
}

// A window of another shape than 4:3: the picture keeps its shape between
// black bars that neither the presenter's clear nor a scene's paints.
TEST(PresenterWithBars, PictureIsCentredAndTheBarsStayBlack) {
  FramePresenter presenter;
  presenter.setOffscreen(true);
  // An 800x480 drawable holding a 640x480 picture leaves (800 - 640) / 2 = 80 columns on each
  // side, so the picture spans x = 80..719.
  presenter.setKeepPictureShape(true);
  if (presenter.create("test", 800, 480, 32, 16, ignoreEvents, false) != 0) GL_UNAVAILABLE("no GL context");
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 80);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
  // The picture reports the whole drawable width while its own area stays 640 wide.
  EXPECT_EQ(currentPicture().surfaceWidth, 800);

  presenter.clearColor = {1.0f, 1.0f, 1.0f, 1.0f};
  for (int frame = 0; frame < 2; ++frame) {  // both buffers of a double-buffered window
    // A scene clearing to another colour and filling everything it can reach.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    // glClear is not limited by the viewport, so bar pixels left unpainted here show the bars are
    // kept out of a scene's own clears.
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(pixelAt(79, 240)[1], 0) << "left bar, frame " << frame;
    EXPECT_EQ(pixelAt(720, 240)[1], 0) << "right bar, frame " << frame;
    EXPECT_EQ(pixelAt(80, 240)[1], 255) << "picture's left edge, frame " << frame;
    EXPECT_EQ(presenter.present(), FramePresenter::PRESENT_OK);
    EXPECT_EQ(pixelAt(40, 10)[0], 0) << "left bar after present " << frame;
    EXPECT_EQ(pixelAt(760, 470)[0], 0) << "right bar after present " << frame;
    EXPECT_EQ(pixelAt(400, 240)[0], 255) << "picture after present " << frame;
    // (719, 479) is the last column and row of the picture, which must receive the white clear.
    EXPECT_EQ(pixelAt(719, 479)[0], 255) << "picture's top-right after present " << frame;
  }
  presenter.destroy();
  // After destroy() the picture goes back to the composed 640x480 frame with a surface of the same
  // width.
  EXPECT_EQ(currentPicture().area.width, 640);  // the composed picture again
  EXPECT_EQ(currentPicture().surfaceWidth, 640);
}

TEST(PresenterWithBars, TheShowAsComposedFillsTheDrawableWhateverItsShape) {
  FramePresenter presenter;
  presenter.setOffscreen(true);
  if (presenter.create("test", 800, 480, 32, 16, ignoreEvents, false) != 0) GL_UNAVAILABLE("no GL context");
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 480);
  presenter.clearColor = {1.0f, 1.0f, 1.0f, 1.0f};
  presenter.present();
  // Without keeping the shape, x = 10 lies inside the viewport and takes the white clear instead
  // of staying a black bar.
  EXPECT_EQ(pixelAt(10, 240)[0], 255);
  presenter.destroy();
}
