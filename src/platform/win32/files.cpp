#include "platform/files.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "platform/win32/text.h"

namespace platform {

// The wide command line, split as the C runtime splits argv. Should the
// system refuse, argv is the next best thing (ANSI names only).
std::vector<std::string> commandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments) return argc < 1 ? std::vector<std::string>{} : std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> result;
  for (int i = 1; i < count; ++i) result.push_back(utf8Text(arguments[i]));
  LocalFree(arguments);
  return result;
}

std::FILE* openFile(const std::string& utf8Name, const char* mode) {
  return _wfopen(wideText(utf8Name).c_str(), wideText(mode).c_str());
}

void useBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

}  // namespace platform
