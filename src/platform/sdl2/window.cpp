/*
 * Wraps SDL's video subsystem, windows and OpenGL contexts behind the opaque NativeWindow and
 * NativeContext handles, which are the SDL pointers cast. initVideo comes first and may choose
 * SDL's offscreen driver; after it, openWindow, createContext and makeCurrent build the surface to
 * draw on, and the display-mode calls switch fullscreen on and off. Failures leave their message
 * in one shared lastErrorText, which lastError hands out until the next failure overwrites it.
 */
#include "platform/window.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

std::string lastErrorText;

bool haveDisplayVariable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

bool offscreenRequested() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && std::strcmp(driver, "offscreen") == 0;
}

// Mesa's EGL wants a runtime folder; give it a private one when the session has none.
void ensureRuntimeDirectory() {
  if (std::getenv("XDG_RUNTIME_DIR")) return;
  // One folder per user id, so uid 1000 gets a name ending in -1000; mkdir's result is not
  // checked, so an existing folder is reused, and 0700 keeps it to that user.
  std::string dir = "/tmp/trance-energy-runtime-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

bool driverIsInvisible() {
  const char* current = SDL_GetCurrentVideoDriver();
  return current && (std::strcmp(current, "offscreen") == 0 || std::strcmp(current, "dummy") == 0);
}

}  // namespace

bool initVideo(bool allowOffscreen) {
  bool asked = offscreenRequested();
  // With offscreen allowed, the offscreen driver is chosen when SDL_VIDEODRIVER asks for it or
  // when neither DISPLAY nor WAYLAND_DISPLAY is set.
  if (allowOffscreen && (asked || !haveDisplayVariable())) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ensureRuntimeDirectory();
    asked = true;
  }
  // An offscreen request through the environment needs the folder even when allowOffscreen is
  // false.
  if (asked) ensureRuntimeDirectory();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    lastErrorText = std::string("no display: ") + SDL_GetError();
    return false;
  }
  // SDL falls back to an invisible driver when no display can be opened; the
  // show would then run unseen, so that only counts when it was asked for.
  if (driverIsInvisible() && !asked) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    lastErrorText = "no display (set DISPLAY, or use --capture to render to a file)";
    return false;
  }
  return true;
}

// True only when video was initialised and SDL ended up on the offscreen or dummy driver.
bool offscreenVideo() { return SDL_WasInit(SDL_INIT_VIDEO) && driverIsInvisible(); }

// The pointer stays valid until the next failure stores new text.
const char* lastError() { return lastErrorText.c_str(); }

void quitVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

NativeWindow* openWindow(const char* title, int width, int height, int colorBits, int depthBits, bool fullScreen,
                         bool hidden, WindowFailure& failure) {
  failure = WindowFailure::None;
  // 24 bits or more ask for 8 bits a channel, anything less for 5, so 16-bit colour asks for 5-5-5
  // with no alpha.
  int channelBits = colorBits >= 24 ? 8 : 5;
  // Resetting first drops any attributes left over from an earlier window.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

  // Created hidden; showWindow makes it visible later, once the size has been corrected below.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (fullScreen) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* window = SDL_CreateWindow(title, 0, 0, width, height, flags);
  if (!window) {
    lastErrorText = SDL_GetError();
    failure = WindowFailure::Window;
    return nullptr;
  }
  // The asked size is the outer size of a framed window, placed at the
  // desktop's top-left corner: the frame comes out of the client area.
  int top = 0, left = 0, bottom = 0, right = 0;
  // Example: asked 800x600 with borders of 30 on top and 1 elsewhere gives a client area of
  // 798x569 placed at (1,30), so the outer frame is 800x600 at the corner.
  if (!fullScreen && !hidden && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
      (top | left | bottom | right) != 0) {
    SDL_SetWindowSize(window, width - left - right, height - top - bottom);
    SDL_SetWindowPosition(window, left, top);
  }
  return reinterpret_cast<NativeWindow*>(window);
}

void closeWindow(NativeWindow* window) {
  if (window) SDL_DestroyWindow(reinterpret_cast<SDL_Window*>(window));
}

NativeContext* createContext(NativeWindow* window) {
  SDL_GLContext context = SDL_GL_CreateContext(reinterpret_cast<SDL_Window*>(window));
  // Null comes back on failure, with the reason in lastError.
  if (!context) lastErrorText = SDL_GetError();
  return reinterpret_cast<NativeContext*>(context);
}

bool makeCurrent(NativeWindow* window, NativeContext* context) {
  if (SDL_GL_MakeCurrent(reinterpret_cast<SDL_Window*>(window), reinterpret_cast<SDL_GLContext>(context)) != 0) {
    lastErrorText = SDL_GetError();
    return false;
  }
  return true;
}

// Detaches whatever context is current on the calling thread.
void releaseCurrent() { SDL_GL_MakeCurrent(nullptr, nullptr); }

void deleteContext(NativeContext* context) {
  if (context) SDL_GL_DeleteContext(reinterpret_cast<SDL_GLContext>(context));
}

bool switchDisplayMode(NativeWindow* window, int width, int height, int bits) {
  SDL_Window* sdlWindow = reinterpret_cast<SDL_Window*>(window);
  SDL_DisplayMode mode{};
  // Same threshold as openWindow: 24 bits or more ask for RGB888, anything less for RGB565.
  mode.format = bits >= 24 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
  mode.w = width;
  mode.h = height;
  // The mode is set on the window first; it takes effect only when the window goes fullscreen in
  // the next step.
  if (SDL_SetWindowDisplayMode(sdlWindow, &mode) != 0) return false;
  return SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) == 0;
}

void restoreDisplayMode(NativeWindow* window) {
  // Leaving fullscreen gives the display back its desktop mode.
  if (window) SDL_SetWindowFullscreen(reinterpret_cast<SDL_Window*>(window), 0);
}

bool fillDesktop(NativeWindow* window) {
  // Fullscreen at the desktop's own resolution, with no mode change.
  return SDL_SetWindowFullscreen(reinterpret_cast<SDL_Window*>(window), SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool desktopSize(int& width, int& height) {
  SDL_DisplayMode mode{};
  // Only display 0 is asked, and a mode of zero or negative size counts as a failure even when SDL
  // reported success.
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
    lastErrorText = SDL_GetError();
    return false;
  }
  width = mode.w;
  height = mode.h;
  return true;
}

void drawableSize(NativeWindow* window, int& width, int& height) {
  // In pixels, which may differ from the window's size in screen units on high-density displays.
  SDL_GL_GetDrawableSize(reinterpret_cast<SDL_Window*>(window), &width, &height);
}

void showWindow(NativeWindow* window) {
  SDL_Window* sdlWindow = reinterpret_cast<SDL_Window*>(window);
  SDL_ShowWindow(sdlWindow);
  // Raised as well, so the newly shown window comes to the front.
  SDL_RaiseWindow(sdlWindow);
}

void setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

bool swapBuffers(NativeWindow* window) {
  SDL_GL_SwapWindow(reinterpret_cast<SDL_Window*>(window));
  // This backend always reports success here.
  return true;
}

bool framesShownAtTurnEnd() { return false; }

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace platform
