#include "platform/files.h"

namespace platform {

// char8_t strings are UTF-8 to std::filesystem on every system; a char string
// would be read in the system's narrow code page on Windows.
std::filesystem::path filePath(std::string_view utf8Name) {
  return std::filesystem::path(std::u8string(utf8Name.begin(), utf8Name.end()));
}

std::string fileName(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace platform
