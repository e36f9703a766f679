// Ends a frame: waits for OpenGL to finish, shows the back buffer and at once
// clears the new back buffer with the clear colour chosen while drawing, so a
// colour set during frame N is the background of frame N+1. The clear colours
// the picture only; the bars around it are cleared black.
#pragma once

#include <functional>

#include "render/vector3.h"
#include "shell/gl_window.h"

class FramePresenter : public GlWindow {
 public:
  static constexpr int PRESENT_OK = 0;
  static constexpr int PRESENT_SWAP_FAILED = 1;

  Color4 clearColor{0.0f, 0.0f, 0.0f, 0.0f};  // given to glClearColor after each swap
  bool clearsColor = true;
  bool clearsDepth = true;

  // Called after glFinish, before the swap, with the finished frame still in
  // the back buffer (capture reads it there). Empty in live play.
  std::function<void()> beforeSwap;

  int present();

  // Where the system shows a frame only when the loop's turn returns (a
  // browser), present() leaves the clear after the swap to this call, which
  // the loop makes at the start of the next turn that draws; elsewhere it does
  // nothing. The clear colour is the one chosen while the frame was drawn
  // either way, as nothing changes it in between.
  void beginFrame();

 private:
  void clearNewFrame();
  bool clearPending = false;
};
