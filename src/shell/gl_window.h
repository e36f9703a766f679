// The program's single window with its OpenGL context and, in full screen,
// the 640x480 display mode. create() runs the steps in a fixed order and
// returns the number of the step that failed (0 on success); destroy() is
// safe on a partly created window. Main thread only.
#pragma once

#include "platform/events.h"
#include "platform/window.h"

class GlWindow;

// The window procedure: handles one message taken off the queue.
using WindowProc = int (*)(GlWindow& window, const platform::Event& event);

class GlWindow {
 public:
  // Failure numbers of create(), one per step. Where a system has no device
  // context or pixel format of its own (SDL), 3 to 5 never occur.
  static constexpr int CREATE_OK = 0;
  static constexpr int CREATE_VIDEO_FAILED = 1;  // windowing set-up (window class)
  static constexpr int CREATE_WINDOW_FAILED = 2;
  static constexpr int CREATE_DEVICE_CONTEXT_FAILED = 3;
  static constexpr int CREATE_CHOOSE_PIXEL_FORMAT_FAILED = 4;
  static constexpr int CREATE_SET_PIXEL_FORMAT_FAILED = 5;
  static constexpr int CREATE_CONTEXT_FAILED = 6;
  static constexpr int CREATE_MAKE_CURRENT_FAILED = 7;

  GlWindow() = default;
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;
  ~GlWindow();  // releases nothing: that is destroy()'s job

  int create(const char* title, int windowWidth, int windowHeight, int colorBits, int depthBits,
             WindowProc procedure, bool fullScreenMode);
  int destroy();

  // Off-screen rendering (tests, capture): the offscreen video driver may be
  // used and the window is never shown. Set before create().
  void setOffscreen(bool offscreen) { offscreenAllowed = offscreen; }

  // Hands one message to the window procedure.
  int dispatch(const platform::Event& event) { return windowProc ? windowProc(*this, event) : 0; }

  bool isFullScreen() const { return fullScreen; }
  bool hasContext() const { return context != nullptr; }
  platform::NativeWindow* nativeWindow() const { return window; }

 protected:
  platform::NativeContext* context = nullptr;
  platform::NativeWindow* window = nullptr;
  WindowProc windowProc = nullptr;
  int height = 0;  // outer height asked for (pixels)
  int width = 0;   // outer width asked for (pixels)
  bool fullScreen = false;
  bool offscreenAllowed = false;
  bool videoStarted = false;
};
