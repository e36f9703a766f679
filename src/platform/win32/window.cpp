#include "platform/window.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/messages.h"
#include "platform/win32/native_window.h"

namespace platform {
namespace {

constexpr char WINDOW_CLASS[] = "OGL";

HINSTANCE instance = nullptr;
int classUsers = 0;  // initVideo calls not yet undone by quitVideo
bool offscreen = false;
std::string lastErrorText;
std::vector<std::unique_ptr<NativeWindow>> openWindows;  // owned from openWindow to closeWindow

void noteFailure(const char* step) {
  lastErrorText = std::string(step) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// Gives back what openWindow took so far.
void release(NativeWindow* window) {
  if (window->hdc) ReleaseDC(window->hwnd, window->hdc);
  if (window->hwnd) DestroyWindow(window->hwnd);
  std::erase_if(openWindows, [window](const auto& owned) { return owned.get() == window; });
}

}  // namespace

bool initVideo(bool allowOffscreen) {
  offscreen = allowOffscreen;
  if (classUsers > 0) {
    ++classUsers;
    return true;
  }
  instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = instance;
  // The program's own icon (resource 1), the system's default without one.
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  if (!windowClass.hIcon) windowClass.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));  // IDI_APPLICATION
  windowClass.lpszClassName = WINDOW_CLASS;  // no cursor, background brush or menu
  if (!RegisterClassA(&windowClass)) {
    noteFailure("RegisterClassA");
    return false;
  }
  classUsers = 1;
  return true;
}

// Windows has no invisible display: off-screen rendering is a window never shown.
bool offscreenVideo() { return classUsers > 0 && offscreen; }

const char* lastError() { return lastErrorText.c_str(); }

void quitVideo() {
  if (classUsers == 0 || --classUsers > 0) return;
  UnregisterClassA(WINDOW_CLASS, instance);
}

NativeWindow* openWindow(const char* title, int width, int height, int colorBits, int depthBits, bool fullScreen,
                         bool hidden, WindowFailure& failure) {
  failure = WindowFailure::None;
  // Full screen: a pop-up. Windowed: an overlapped window, which gets a caption
  // and border from the system; its frame comes out of the asked outer size.
  // A hidden window (off-screen rendering) is a pop-up as well, so that what
  // it renders has the whole asked size. Created without WS_VISIBLE: only
  // showWindow shows it.
  bool popUp = fullScreen || hidden;
  DWORD extendedStyle = popUp ? WS_EX_APPWINDOW : WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
  DWORD style = popUp ? WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN : WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

  NativeWindow* window = openWindows.emplace_back(std::make_unique<NativeWindow>()).get();
  window->fullScreen = fullScreen;
  window->hwnd = CreateWindowExA(extendedStyle, WINDOW_CLASS, title, style, 0, 0, width, height, nullptr, nullptr,
                                 instance, nullptr);
  if (!window->hwnd) {
    noteFailure("CreateWindowExA");
    failure = WindowFailure::Window;
    release(window);
    return nullptr;
  }
  SetWindowLongPtrA(window->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));

  window->hdc = GetDC(window->hwnd);
  if (!window->hdc) {
    noteFailure("GetDC");
    failure = WindowFailure::DeviceContext;
    release(window);
    return nullptr;
  }

  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = static_cast<BYTE>(colorBits);
  format.cDepthBits = static_cast<BYTE>(depthBits);
  format.iLayerType = PFD_MAIN_PLANE;
  int chosen = ChoosePixelFormat(window->hdc, &format);
  if (chosen == 0) {
    noteFailure("ChoosePixelFormat");
    failure = WindowFailure::ChoosePixelFormat;
    release(window);
    return nullptr;
  }
  if (!SetPixelFormat(window->hdc, chosen, &format)) {
    noteFailure("SetPixelFormat");
    failure = WindowFailure::SetPixelFormat;
    release(window);
    return nullptr;
  }
  return window;
}

void closeWindow(NativeWindow* window) {
  if (window) release(window);
}

NativeContext* createContext(NativeWindow* window) {
  HGLRC context = wglCreateContext(window->hdc);
  if (!context) noteFailure("wglCreateContext");
  return reinterpret_cast<NativeContext*>(context);
}

bool makeCurrent(NativeWindow* window, NativeContext* context) {
  if (!wglMakeCurrent(window->hdc, reinterpret_cast<HGLRC>(context))) {
    noteFailure("wglMakeCurrent");
    return false;
  }
  return true;
}

void releaseCurrent() { wglMakeCurrent(nullptr, nullptr); }

void deleteContext(NativeContext* context) {
  if (context) wglDeleteContext(reinterpret_cast<HGLRC>(context));
}

bool switchDisplayMode(NativeWindow* window, int width, int height, int bits) {
  // The mode record up to the display frequency and the ICM fields (148
  // bytes), the layout every Windows version reads.
  DEVMODEA mode;
  std::memset(&mode, 0, sizeof mode);
  mode.dmSize = offsetof(DEVMODEA, dmPanningWidth);
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmBitsPerPel = static_cast<DWORD>(bits);
  if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
  window->mode = mode;
  window->modeSwitched = true;
  window->modeGivenBack = false;
  return true;
}

// The registry's mode, in windowed mode too: whatever this process changed is undone.
void restoreDisplayMode(NativeWindow* window) {
  if (window) window->modeSwitched = false;  // the window's last focus changes leave the mode alone
  ChangeDisplaySettingsA(nullptr, 0);
}

// Another program took the focus: the desktop gets its own mode back and the
// show goes on behind it, minimised to the task bar.
void leaveDisplayMode(NativeWindow* window) {
  if (!window->modeSwitched || window->modeGivenBack) return;
  window->modeGivenBack = true;
  ChangeDisplaySettingsA(nullptr, 0);
  ShowWindow(window->hwnd, SW_MINIMIZE);
}

// The focus is back (the task bar, Alt+Tab): the show's mode again, and the
// window restored over the whole of it.
void returnToDisplayMode(NativeWindow* window) {
  if (!window->modeSwitched || !window->modeGivenBack) return;
  window->modeGivenBack = false;
  ChangeDisplaySettingsA(&window->mode, CDS_FULLSCREEN);
  ShowWindow(window->hwnd, SW_RESTORE);
  SetWindowPos(window->hwnd, HWND_TOP, 0, 0, static_cast<int>(window->mode.dmPelsWidth),
               static_cast<int>(window->mode.dmPelsHeight), SWP_SHOWWINDOW);
}

// The window was opened as a pop-up of the desktop's size at (0, 0): it only
// has to sit above the taskbar. The display mode is not touched.
bool fillDesktop(NativeWindow* window) {
  return SetWindowPos(window->hwnd, HWND_TOP, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                      SWP_FRAMECHANGED) != FALSE;
}

bool desktopSize(int& width, int& height) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (screenWidth <= 0 || screenHeight <= 0) {
    lastErrorText = "GetSystemMetrics gave no screen size";
    return false;
  }
  width = screenWidth;
  height = screenHeight;
  return true;
}

void drawableSize(NativeWindow* window, int& width, int& height) {
  RECT client{};
  if (!GetClientRect(window->hwnd, &client)) return;
  width = client.right - client.left;
  height = client.bottom - client.top;
}

void showWindow(NativeWindow* window) {
  ShowWindow(window->hwnd, SW_SHOW);
  SetForegroundWindow(window->hwnd);
  SetFocus(window->hwnd);
}

// Hidden: no cursor now, and the window procedure keeps it hidden over a
// full-screen window. Shown: the display count goes up again.
void setCursorVisible(bool visible) {
  if (visible) {
    ShowCursor(TRUE);
  } else {
    SetCursor(nullptr);
  }
}

bool swapBuffers(NativeWindow* window) { return SwapBuffers(window->hdc) != FALSE; }

bool framesShownAtTurnEnd() { return false; }

void* glProcAddress(const char* name) { return reinterpret_cast<void*>(wglGetProcAddress(name)); }

}  // namespace platform
