// Inside the Win32 backend: what a NativeWindow is, shared by the window code
// and the window procedure.
#pragma once

#include <windows.h>

namespace platform {

struct NativeWindow {
  HWND hwnd = nullptr;
  HDC hdc = nullptr;        // the class's own device context (CS_OWNDC), held until closeWindow
  bool fullScreen = false;  // the window procedure hides the cursor over a full-screen window
  // The display mode switchDisplayMode set, while it is in force for this
  // window: given back to the desktop while another program has the focus
  // (the window minimised), set again when the window gets the focus back.
  bool modeSwitched = false;
  bool modeGivenBack = false;
  DEVMODEA mode{};
};

// Inside the Win32 backend, for the window procedure: the desktop's mode
// while the program is in the background, the window's again in front.
void leaveDisplayMode(NativeWindow* window);
void returnToDisplayMode(NativeWindow* window);

}  // namespace platform
