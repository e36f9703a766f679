// The program's single window with its OpenGL context and, in full screen,
// the display mode of the window's size (640x480 for the show as composed).
// create() runs the steps in a fixed order and returns the number of the step
// that failed (0 on success); destroy() is safe on a partly created window.
// Once the context is current, the show's picture is placed in the drawable
// (render/picture.h): viewport and scissor on it, the bars black.
// Main thread only.
#pragma once

#include <functional>

#include "platform/events.h"
#include "platform/window.h"

class GlWindow;

// The window procedure: handles one message taken off the queue. A function
// object, so that the one who opened the window can answer the message with
// its own state (the live show turns Escape into its sequencer's quit request).
using WindowProc = std::function<int(GlWindow& window, const platform::Event& event)>;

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

  int create(const char* title, int windowWidth, int windowHeight, int colorBits, int depthBits, WindowProc procedure,
             bool fullScreenMode);
  int destroy();

  // Off-screen rendering (tests, capture): the offscreen video driver may be
  // used and the window is never shown. Set before create().
  void setOffscreen(bool offscreen) { offscreenAllowed = offscreen; }
  // Full screen at the desktop's own resolution instead of a display-mode
  // switch: create() then opens the window at the desktop's size, whatever
  // size it is given. Only with fullScreenMode. Set before create().
  void setKeepDesktopMode(bool keep) { keepDesktopMode = keep; }
  // Keep the picture 4:3 inside the drawable, with black bars where the
  // drawable has another shape. Otherwise (the show as composed) the picture
  // is the whole drawable: a framed 640x480 window's smaller client area
  // squeezes it, as OpenGL's default viewport does. Full screen at the
  // desktop's resolution always keeps the shape. Set before create().
  void setKeepPictureShape(bool keep) { keepPictureShape = keep; }

  // Hands one message to the window procedure.
  int dispatch(const platform::Event& event) { return windowProc ? windowProc(*this, event) : 0; }

  bool isFullScreen() const { return fullScreen; }
  bool hasContext() const { return context != nullptr; }
  platform::NativeWindow* nativeWindow() const { return window; }

 protected:
  // Fits the picture to the drawable and confines drawing to it.
  void placePicture();

  platform::NativeContext* context = nullptr;
  platform::NativeWindow* window = nullptr;
  WindowProc windowProc = nullptr;
  int height = 0;  // outer height asked for (pixels)
  int width = 0;   // outer width asked for (pixels)
  bool fullScreen = false;
  bool offscreenAllowed = false;
  bool keepDesktopMode = false;
  bool keepPictureShape = false;
  bool videoStarted = false;
};
