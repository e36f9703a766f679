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

  // Called before the swap, with the finished frame still in the back buffer
  // (capture reads it there). Empty in live play.
  std::function<void()> beforeSwap;
  // glFinish before the swap. Live play paces its frames on it; a capture,
  // whose read-back waits for the frame by itself, turns it off.
  bool finishesFrames = true;

  int present();

  // Where the system shows a frame only when the loop's turn returns (a
  // browser), present() leaves the clear after the swap to this call, which
  // the loop makes at the start of the next turn that draws; elsewhere it does
  // nothing. The clear colour is the one chosen while the frame was drawn
  // either way, as nothing changes it in between.
  void beginFrame();

  // Hidden frames (a capture's frames before the first one it writes) make
  // every GL call a shown frame makes, so the state the scenes leave in GL
  // (matrices, enables, bindings, texture names) is the same afterwards, but
  // draw and clear no pixel: the scissor box is empty while they run. Their
  // present() neither waits, reads, swaps nor shows. Turning them off again
  // clears the frame as the swap after the last hidden frame would have, so
  // the next frame starts exactly as it would after a shown one.
  void setFramesHidden(bool hidden);
  bool framesHidden() const { return hidden; }

 private:
  void clearNewFrame();
  void applyScissor() const;
  bool clearPending = false;
  bool hidden = false;
};
