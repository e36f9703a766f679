#include "gl_test_context.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {
namespace {

struct Context {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool ok = false;

  Context() {
    // Tests never need a real display; a private runtime folder keeps
    // Mesa and SDL quiet on machines without one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
      static std::string dir = "/tmp/te-test-runtime-" + std::to_string(getuid());
      mkdir(dir.c_str(), 0700);
      setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "SDL video init failed: %s\n", SDL_GetError());
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    window = SDL_CreateWindow("test", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
      std::fprintf(stderr, "SDL window failed: %s\n", SDL_GetError());
      return;
    }
    gl = SDL_GL_CreateContext(window);
    if (!gl || SDL_GL_MakeCurrent(window, gl) != 0) {
      std::fprintf(stderr, "GL context failed: %s\n", SDL_GetError());
      return;
    }
    ok = true;
    resetGlState();
  }

  ~Context() {
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
  }
};

Context& context() {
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
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::array<std::uint8_t, 4> readPixel(int x, int y) {
  std::array<std::uint8_t, 4> rgba{};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

}  // namespace testsupport
