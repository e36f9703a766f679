/*
 * Opens and tears down the window and its GL context. create() records the requested size and
 * mode, then runs these steps: start video, open the window, create the context and make it
 * current, switch the display mode in full screen, and place the picture. Any failure calls
 * destroy() to undo what was done and returns that step's number. destroy() releases each resource
 * only if it is held, so it also serves a partly built window.
 */
#include "shell/gl_window.h"

#include "render/lines.h"
#include "render/picture.h"

GlWindow::~GlWindow() {
  context = nullptr;
  window = nullptr;
  windowProc = nullptr;
}

int GlWindow::create(const char* title, int windowWidth, int windowHeight, int colorBits, int depthBits,
                     WindowProc procedure, bool fullScreenMode) {
  fullScreen = fullScreenMode;
  width = windowWidth;
  height = windowHeight;
  windowProc = procedure;

  if (!platform::initVideo(offscreenAllowed)) return CREATE_VIDEO_FAILED;
  videoStarted = true;

  // In desktop mode the requested width and height are replaced by the desktop's size, so the
  // window covers the screen without a mode switch.
  const bool desktop = fullScreen && keepDesktopMode;
  if (desktop && !platform::desktopSize(width, height)) {
    destroy();
    return CREATE_WINDOW_FAILED;
  }
  if (fullScreen) platform::setCursorVisible(false);
  // An offscreen window is created hidden, and the showWindow step at the end is skipped for it.
  bool hidden = offscreenAllowed && platform::offscreenVideo();
  platform::WindowFailure failure = platform::WindowFailure::None;
  window = platform::openWindow(title, width, height, colorBits, depthBits, fullScreen, hidden, failure);
  if (!window) {
    destroy();
    switch (failure) {
      case platform::WindowFailure::DeviceContext:
        return CREATE_DEVICE_CONTEXT_FAILED;
      case platform::WindowFailure::ChoosePixelFormat:
        return CREATE_CHOOSE_PIXEL_FORMAT_FAILED;
      case platform::WindowFailure::SetPixelFormat:
        return CREATE_SET_PIXEL_FORMAT_FAILED;
      default:
        return CREATE_WINDOW_FAILED;
    }
  }
  context = platform::createContext(window);
  if (!context) {
    destroy();
    return CREATE_CONTEXT_FAILED;
  }
  if (!platform::makeCurrent(window, context)) {
    destroy();
    return CREATE_MAKE_CURRENT_FAILED;
  }
  if (fullScreen) {
    // A refused mode change leaves a borderless window on the desktop.
    if (desktop) {
      platform::fillDesktop(window);
    } else {
      platform::switchDisplayMode(window, width, height, colorBits);
    }
    platform::setCursorVisible(false);
  }
  // Once per context: the line widths the GL draws itself.
  queryLineWidthLimits();
  placePicture();
  if (!hidden) platform::showWindow(window);
  return CREATE_OK;
}

// The drawable can be smaller than the requested size (a framed window's client area), so the
// picture is fitted to the size the platform reports.
void GlWindow::placePicture() {
  int drawableWidth = width;
  int drawableHeight = height;
  platform::drawableSize(window, drawableWidth, drawableHeight);
  const bool keepShape = keepPictureShape || (fullScreen && keepDesktopMode);
  usePicture(keepShape ? fitPicture(drawableWidth, drawableHeight) : fillPicture(drawableWidth, drawableHeight));
  // The first frame's bars; later ones are cleared at every presentation.
  clearBars();
}

int GlWindow::destroy() {
  platform::restoreDisplayMode(window);
  platform::setCursorVisible(true);
  if (context) {
    platform::releaseCurrent();
    platform::deleteContext(context);
    context = nullptr;
  }
  if (window) {
    platform::closeWindow(window);
    window = nullptr;
  }
  if (videoStarted) {
    platform::quitVideo();
    videoStarted = false;
  }
  // Resets the shared picture, so a later create() starts from the default placement.
  currentPicture() = Picture{};
  return 0;
}
