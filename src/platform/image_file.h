// PNG files for asset dumps, captured frames and golden images.
// Pixels are 8-bit RGB or RGBA, rows top to bottom, tightly packed.
// Errors come back as false with a message; nothing is thrown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Image {
  int width = 0;
  int height = 0;
  int channels = 3;  // 3 = RGB, 4 = RGBA
  std::vector<std::uint8_t> pixels;
};

// compressionLevel 0..9 (zlib); 1 is fast and small enough for frame dumps.
bool writePng(const std::string& path, const Image& image, std::string& error, int compressionLevel = 6);
// Reads an 8-bit RGB or RGBA PNG (others are converted to RGB/RGBA 8-bit).
bool readPng(const std::string& path, Image& image, std::string& error);

}  // namespace platform
