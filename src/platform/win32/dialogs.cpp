/*
 * Windows message boxes for questions and errors, with UTF-8 text widened for the wide calls.
 * askYesNo maps MessageBoxW's result: IDNO to No, 0 (no box could be shown) to Unavailable,
 * anything else to Yes.
 */
#include "platform/dialogs.h"

#include <windows.h>

#include <cstdio>

#include "platform/win32/text.h"
#include "platform/window.h"

namespace platform {

Answer askYesNo(const char* text, const char* caption) {
  switch (MessageBoxW(nullptr, wideText(text).c_str(), wideText(caption).c_str(), MB_YESNO | MB_ICONQUESTION)) {
    case IDNO:
      return Answer::No;
    case 0:
      return Answer::Unavailable;
    default:
      return Answer::Yes;
  }
}

// Off-screen rendering (capture) runs unattended: no box waits there for a click.
void showError(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  if (!offscreenVideo()) MessageBoxW(nullptr, wideText(text).c_str(), wideText(caption).c_str(), MB_ICONERROR);
}

}  // namespace platform
