// File names on systems whose narrow calls take UTF-8 (or any bytes) as they are.
#include "platform/files.h"

namespace platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::FILE* openFile(const std::string& utf8Name, const char* mode) { return std::fopen(utf8Name.c_str(), mode); }

// Streams are bytes already.
void useBinaryMode(std::FILE*) {}

}  // namespace platform
