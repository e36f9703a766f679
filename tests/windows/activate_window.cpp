// What a click on a program's task bar button does, for scripts/test-windows.sh
// (under Wine on a display with no task bar): restores the first top-level
// window whose title starts with TITLE and brings it to the front.
//   activate_window.exe TITLE      exit code 0, or 1 when there is no such window
#include <windows.h>

#include <cstring>

namespace {

struct Search {
  const char* title;
  HWND found;
};

BOOL CALLBACK visit(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  if (std::strncmp(title, search->title, std::strlen(search->title)) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Search search{argv[1], nullptr};
  EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return 1;
  if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
  SetForegroundWindow(search.found);
  return 0;
}
