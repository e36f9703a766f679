// The program's window, OpenGL context and display mode over SDL2.
// Only src/platform includes SDL; the shell drives these steps in the order the
// window's create/destroy need, and keeps the failure numbers itself.
// All calls are main-thread only.
#pragma once

namespace platform {

struct NativeWindow;
struct NativeContext;

// Starts the video subsystem. With allowOffscreen false, a machine without a
// display is refused (SDL would otherwise fall back to its invisible offscreen
// driver); with true, the offscreen driver is selected when asked for by the
// SDL_VIDEODRIVER variable or when there is no display at all.
bool initVideo(bool allowOffscreen);
// True when the video subsystem runs on the offscreen driver (tests, capture).
bool offscreenVideo();
// A one-line reason for the last failure, for error messages.
const char* lastError();
void quitVideo();

// GL attributes are fixed before the window exists: RGBA, double buffer,
// colorBits / depthBits, no stencil, compatibility profile.
// fullScreen makes a borderless window meant for the 640x480 display mode;
// hidden keeps the window unmapped (offscreen rendering).
NativeWindow* openWindow(const char* title, int width, int height, int colorBits, int depthBits,
                         bool fullScreen, bool hidden);
void closeWindow(NativeWindow* window);

NativeContext* createContext(NativeWindow* window);
bool makeCurrent(NativeWindow* window, NativeContext* context);
void releaseCurrent();
void deleteContext(NativeContext* context);

// Switches a full-screen window to width x height at bits per pixel; false when
// the display refused (the window then stays a borderless window on the desktop).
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
void setCursorVisible(bool visible);
bool swapBuffers(NativeWindow* window);

// Window position and size as the desktop sees them (for tests of the real window).
void windowGeometry(NativeWindow* window, int& x, int& y, int& width, int& height);

// The address of a GL entry point (extensions), or null.
void* glProcAddress(const char* name);

}  // namespace platform
