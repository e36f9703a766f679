// PNG through the stb headers (stb_image_write to encode, stb_image to decode),
// the same code on every system: the pixels that go in come back out, whatever
// the platform.
#include "platform/image_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/files.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace platform {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

struct StbFree {
  void operator()(void* memory) const { std::free(memory); }  // stb allocates with malloc
};

}  // namespace

bool writePng(const std::string& path, const Image& image, std::string& error, int compressionLevel) {
  if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4) ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * image.channels) {
    error = "invalid image for " + path;
    return false;
  }
  // stb's settings are globals; images are only written from the main thread.
  // Level 1 (frame dumps) skips the row filters for speed; stb searches at
  // least 5 matches deep whatever the level.
  stbi_write_force_png_filter = compressionLevel <= 1 ? 0 : -1;
  stbi_write_png_compression_level = compressionLevel;
  int size = 0;
  std::unique_ptr<unsigned char, StbFree> encoded(stbi_write_png_to_mem(
      image.pixels.data(), image.width * image.channels, image.width, image.height, image.channels, &size));
  if (!encoded) {
    error = "PNG encoding failed for " + path;
    return false;
  }
  FilePointer file(openFile(path, "wb"));
  if (!file) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  if (std::fwrite(encoded.get(), 1, static_cast<std::size_t>(size), file.get()) != static_cast<std::size_t>(size) ||
      std::fflush(file.get()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool readPng(const std::string& path, Image& image, std::string& error) {
  int width = 0, height = 0, channelsInFile = 0;
  FilePointer file(openFile(path, "rb"));
  if (!file) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  // stbi_info_from_file leaves the file where it was.
  if (!stbi_info_from_file(file.get(), &width, &height, &channelsInFile)) {
    error = "cannot read " + path + ": " + stbi_failure_reason();
    return false;
  }
  // Grey + alpha and RGBA come back as RGBA, grey, palette and RGB as RGB;
  // 16-bit channels are reduced to 8 bits.
  int channels = (channelsInFile == 2 || channelsInFile == 4) ? 4 : 3;
  std::unique_ptr<unsigned char, StbFree> pixels(
      stbi_load_from_file(file.get(), &width, &height, &channelsInFile, channels));
  if (!pixels) {
    error = "cannot decode " + path + ": " + stbi_failure_reason();
    return false;
  }
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * channels);
  return true;
}

}  // namespace platform
