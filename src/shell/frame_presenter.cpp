#include "shell/frame_presenter.h"

#include <GL/gl.h>

#include "platform/window.h"
#include "render/picture.h"

int FramePresenter::present() {
  glFinish();
  glFlush();
  if (beforeSwap) beforeSwap();
  if (!platform::swapBuffers(window)) return PRESENT_SWAP_FAILED;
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
  return PRESENT_OK;
}
