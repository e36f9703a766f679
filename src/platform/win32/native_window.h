// Inside the Win32 backend: what a NativeWindow is, shared by the window code
// and the window procedure.
#pragma once

#include <windows.h>

namespace platform {

struct NativeWindow {
  HWND hwnd = nullptr;
  HDC hdc = nullptr;    // the class's own device context (CS_OWNDC), held until closeWindow
  bool fullScreen = false;  // the window procedure hides the cursor over a full-screen window
};

}  // namespace platform
