#include "platform/console.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>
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

// Points a C runtime stream that had no handle at start-up (a program for the
// desktop started with none) at the console: the descriptor first, then the
// stream, which the runtime marked as having no descriptor (-2). freopen
// would do both on Windows, but Wine's refuses such a stream.
void useConsoleFor(std::FILE* stream, int descriptor) {
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  const int opened = _open_osfhandle(reinterpret_cast<std::intptr_t>(console), _O_TEXT);
  if (opened < 0) {
    CloseHandle(console);
    return;
  }
  if (opened != descriptor) {
    _dup2(opened, descriptor);
    _close(opened);
  }
#ifndef _UCRT
  if (_fileno(stream) < 0) stream->_file = descriptor;
#else
  std::freopen("CONOUT$", "w", stream);
#endif
  SetStdHandle(descriptor == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE,
               reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
}

bool errorOutputPresent = true;

}  // namespace

// The show is built for the desktop (no console window of its own when
// double-clicked). Started from a console (directly, or by "start /wait"),
// it borrows that console for the streams the console program did not
// redirect; redirected streams are inherited handles already and stay as
// they are.
void connectConsole() {
  const bool outputMissing = !usable(GetStdHandle(STD_OUTPUT_HANDLE));
  const bool errorMissing = !usable(GetStdHandle(STD_ERROR_HANDLE));
  if ((outputMissing || errorMissing) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (outputMissing) useConsoleFor(stdout, 1);
    if (errorMissing) useConsoleFor(stderr, 2);
  }
  errorOutputPresent = usable(GetStdHandle(STD_ERROR_HANDLE));
  SetConsoleCtrlHandler(interruptHandler, TRUE);
}

bool errorOutputAvailable() { return errorOutputPresent; }

bool errorOutputIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace platform
