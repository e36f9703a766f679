// Reading what the program writes (PNG frames, WAV sound, any file's bytes),
// for the tools that compare two builds' outputs. Each reader prints why it
// failed and returns nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/image_file.h"

namespace output_files {

// The names of the files in a folder (none when it cannot be read).
inline std::set<std::string> fileNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code code;
  for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

inline std::optional<std::vector<char>> fileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::optional<platform::Image> image(const std::filesystem::path& path) {
  platform::Image result;
  std::string error;
  if (!platform::readPng(path.string(), result, error)) {
    std::printf("  %s: %s\n", path.string().c_str(), error.c_str());
    return std::nullopt;
  }
  return result;
}

// The 16-bit samples of a PCM WAV file's data chunk.
inline std::optional<std::vector<std::int16_t>> wavSamples(const std::filesystem::path& path) {
  auto bytes = fileBytes(path);
  if (!bytes || bytes->size() < 12 || std::memcmp(bytes->data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes->data() + 8, "WAVE", 4) != 0) {
    std::printf("  %s is not a WAV file\n", path.string().c_str());
    return std::nullopt;
  }
  auto u32 = [&](std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes->data() + at);
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
  };
  for (std::size_t at = 12; at + 8 <= bytes->size();) {
    std::uint32_t size = u32(at + 4);
    if (std::memcmp(bytes->data() + at, "data", 4) == 0) {
      std::size_t count = std::min<std::size_t>(size, bytes->size() - at - 8) / 2;
      std::vector<std::int16_t> samples(count);
      std::memcpy(samples.data(), bytes->data() + at + 8, count * 2);  // little-endian, as written
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  std::printf("  %s has no data chunk\n", path.string().c_str());
  return std::nullopt;
}

}  // namespace output_files
