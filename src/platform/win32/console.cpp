#include "platform/console.h"

#include <windows.h>
#include <io.h>

#include <cstdio>

#include "platform/win32/messages.h"

namespace platform {
namespace {

// A handle the program was given for a stream: a console, a file or a pipe.
bool usable(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Runs on a thread of its own when the console is interrupted.
BOOL WINAPI interruptHandler(DWORD signal) {
  switch (signal) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      postInterrupt();
      return TRUE;
    case CTRL_CLOSE_EVENT:
      // The system ends the process once this returns: give the main loop the
      // time to end the show and give the desktop its display mode back.
      postInterrupt();
      Sleep(3000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// The show is built for the desktop (no console window of its own when
// double-clicked). Started from a console, it borrows that console for the
// streams the console program did not redirect; redirected streams are
// inherited handles already and stay as they are.
void connectConsole() {
  bool outputMissing = !usable(GetStdHandle(STD_OUTPUT_HANDLE));
  bool errorMissing = !usable(GetStdHandle(STD_ERROR_HANDLE));
  if ((outputMissing || errorMissing) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (outputMissing) std::freopen("CONOUT$", "w", stdout);
    if (errorMissing) std::freopen("CONOUT$", "w", stderr);
  }
  SetConsoleCtrlHandler(interruptHandler, TRUE);
}

bool errorOutputIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace platform
