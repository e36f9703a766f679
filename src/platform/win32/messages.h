// Inside the Win32 backend: the window procedure that the window class is
// registered with, and the way in for an interrupt from the console.
#pragma once

#include <windows.h>

namespace platform {

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Any thread: the next pollEvent returns a Quit with exit value 0.
void postInterrupt();

}  // namespace platform
