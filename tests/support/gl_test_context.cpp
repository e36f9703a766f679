/*
 * Owns the single headless GL context a test process shares: a function-local static Context opens
 * the window and context through the platform layer on the first ensureGlContext() call and tears
 * them down at exit. resetGlState and readPixel work on whatever context is current.
 */
#include "gl_test_context.h"

#include <GL/gl.h>

#include <cstdio>

#include "platform/window.h"

namespace testsupport {
namespace {

// The program's own window code with off-screen rendering allowed (ctest
// runs the tests with SDL_VIDEODRIVER=offscreen).
struct Context {
  platform::NativeWindow* window = nullptr;
  platform::NativeContext* gl = nullptr;
  // Becomes true only after every step has succeeded; each failure prints lastError() and returns
  // early.
  bool ok = false;

  Context() {
    if (!platform::initVideo(true)) {
      std::fprintf(stderr, "video init failed: %s\n", platform::lastError());
      return;
    }
    platform::WindowFailure failure{};
    window = platform::openWindow("test", 640, 480, 32, 16, false, true, failure);
    if (!window) {
      std::fprintf(stderr, "window failed: %s\n", platform::lastError());
      return;
    }
    gl = platform::createContext(window);
    // When makeCurrent fails, gl is already set, so the destructor still deletes the context.
    if (!gl || !platform::makeCurrent(window, gl)) {
      std::fprintf(stderr, "GL context failed: %s\n", platform::lastError());
      return;
    }
    ok = true;
    resetGlState();
  }

  ~Context() {
    if (gl) {
      // The context is released before it is deleted.
      platform::releaseCurrent();
      platform::deleteContext(gl);
    }
    platform::closeWindow(window);
  }
};

Context& context() {
  // Built on the first call and destroyed at program exit.
  static Context instance;
  return instance;
}
}  // namespace

bool ensureGlContext() { return context().ok; }

void resetGlState() {
  glViewport(0, 0, 640, 480);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDepthMask(GL_TRUE);
  glBlendFunc(GL_ONE, GL_ZERO);
  glLineWidth(1.0f);
  glColor4f(1, 1, 1, 1);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  // Clears last, after the clear colour and depth have been set; the colour clears to alpha 0.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::array<std::uint8_t, 4> readPixel(int x, int y) {
  std::array<std::uint8_t, 4> rgba{};
  glReadBuffer(GL_BACK);
  // Alignment 1 keeps the rows tightly packed.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

}  // namespace testsupport
