// The program's window, its OpenGL context and the display mode.
// The shell drives these steps in the order its create/destroy need and keeps
// the failure numbers itself. All calls are main-thread only.
#pragma once

namespace platform {

struct NativeWindow;
struct NativeContext;

// The step of openWindow that failed. A backend reports only the steps it has
// (a device context and a pixel format exist on Windows alone).
enum class WindowFailure { None, Window, DeviceContext, ChoosePixelFormat, SetPixelFormat };

// Prepares windowing (on Windows: registers the window class). With
// allowOffscreen false, a machine without a display is refused; with true the
// program may render where nobody sees it (tests, capture): on an off-screen
// driver where the system has one (SDL's, when the SDL_VIDEODRIVER variable
// asks for it or there is no display), in a window never shown otherwise.
bool initVideo(bool allowOffscreen);
// True when rendering is off-screen: the window is to stay hidden.
bool offscreenVideo();
// A one-line reason for the last failure, for error messages.
const char* lastError();
// Undoes initVideo (on Windows: unregisters the window class).
void quitVideo();

// A window at the desktop's top-left corner whose outer size is width x
// height, with a pixel format of RGBA, double buffer, colorBits / depthBits and
// no stencil. fullScreen makes a borderless pop-up meant for the 640x480
// display mode, otherwise a framed window whose frame comes out of the client
// area. hidden keeps it unmapped, for off-screen rendering: then the client
// area is the whole asked size. On failure returns null with the step in
// failure, having released what the earlier steps took.
NativeWindow* openWindow(const char* title, int width, int height, int colorBits, int depthBits, bool fullScreen,
                         bool hidden, WindowFailure& failure);
void closeWindow(NativeWindow* window);  // harmless on null

// A compatibility-profile OpenGL context for the window.
NativeContext* createContext(NativeWindow* window);
bool makeCurrent(NativeWindow* window, NativeContext* context);
void releaseCurrent();
void deleteContext(NativeContext* context);

// Switches the display to width x height at bits per pixel for a full-screen
// window; false when the display refused (the window then stays a borderless
// window on the desktop).
bool switchDisplayMode(NativeWindow* window, int width, int height, int bits);
// Returns the display to the desktop mode (harmless when it was never changed).
void restoreDisplayMode(NativeWindow* window);

// Full screen at the desktop's own resolution: the window covers the whole
// display and the display mode is left as it is (open it at desktopSize first).
// False when the system refused (the window then stays as it was opened).
bool fillDesktop(NativeWindow* window);
// The desktop's resolution in pixels (the first display); false when unknown.
// Needs initVideo.
bool desktopSize(int& width, int& height);
// The size in pixels of what the GL context draws into (the window's client area).
void drawableSize(NativeWindow* window, int& width, int& height);

void showWindow(NativeWindow* window);  // show, raise, take the keyboard focus
// false hides the cursor over the full-screen window; true shows it again.
void setCursorVisible(bool visible);
bool swapBuffers(NativeWindow* window);
// True where the system shows what was drawn only when the loop's turn
// returns (a browser's canvas): there swapBuffers swaps nothing, and a clear
// right after it would wipe the frame before anyone saw it.
bool framesShownAtTurnEnd();

// The address of a GL entry point (extensions), or null.
void* glProcAddress(const char* name);

}  // namespace platform
