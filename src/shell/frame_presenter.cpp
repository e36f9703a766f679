#include "shell/frame_presenter.h"

#include <GL/gl.h>

#include "platform/window.h"
#include "render/picture.h"

int FramePresenter::present() {
  if (hidden) {
    // The GL state the clear after a swap leaves (the scissor box stays empty).
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    return PRESENT_OK;
  }
  if (finishesFrames) glFinish();
  glFlush();
  if (beforeSwap) beforeSwap();
  if (!platform::swapBuffers(window)) return PRESENT_SWAP_FAILED;
  if (platform::framesShownAtTurnEnd()) {
    clearPending = true;
    return PRESENT_OK;
  }
  clearNewFrame();
  return PRESENT_OK;
}

void FramePresenter::beginFrame() {
  if (!clearPending) return;
  clearPending = false;
  clearNewFrame();
}

void FramePresenter::clearNewFrame() {
  // The bars first (nothing when the picture fills the window), then the
  // picture: the scissor box keeps this clear and every later one off the bars.
  clearBars();
  glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
  if (clearsColor && clearsDepth) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    if (clearsColor) glClear(GL_COLOR_BUFFER_BIT);
    if (clearsDepth) glClear(GL_DEPTH_BUFFER_BIT);
  }
}

void FramePresenter::setFramesHidden(bool hide) {
  if (hide == hidden) return;
  hidden = hide;
  currentPicture().shown = !hidden;
  if (!hidden) clearPending = false;
  applyScissor();
  // The clear of the last hidden frame's present() drew nothing.
  if (!hidden) clearNewFrame();
}

void FramePresenter::applyScissor() const {
  if (hidden) {
    glScissor(0, 0, 0, 0);
    return;
  }
  const PixelRect& area = currentPicture().area;
  glScissor(area.x, area.y, area.width, area.height);
}
