// File names and the standard streams. Every file name in the program is a
// UTF-8 string, whatever the system: these turn the command line into such
// strings and open files by them, so that a folder called "café" or "кадры"
// works where the system's own narrow calls would read the bytes in another
// code page (Windows).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program's arguments after its own name, as UTF-8. On Windows they are
// read from the wide command line (argv holds them in the ANSI code page,
// which cannot spell most names); elsewhere they are argv as it is.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// A file system path from a UTF-8 name, and back.
std::filesystem::path filePath(std::string_view utf8Name);
std::string fileName(const std::filesystem::path& path);

// std::fopen for a UTF-8 name (mode as fopen's; add "b" for bytes).
std::FILE* openFile(const std::string& utf8Name, const char* mode);

// Standard input or output as a byte stream: no line-end translation (a
// Windows program's standard streams are text streams otherwise).
void useBinaryMode(std::FILE* stream);

}  // namespace platform
