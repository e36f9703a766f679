// Compares what the page rendered in the browser (WebGL on SwiftShader) with
// what the native build rendered (OpenGL on Mesa llvmpipe) for
// scripts/test-web.sh. Exits with 0 when everything is within the tolerance,
// 1 when something is not, 2 on bad usage or unreadable input.
//   te_web_compare capture NATIVE_DIR WEB_DIR   directory captures of the same frames: every frame
//                                               within the tolerance below, audio.wav within 1 LSB
//
// Two software rasterisers draw the same triangles, lines and textures with
// their own rules for which pixels an edge covers, their own texture-filter
// and mipmap-level arithmetic and their own blending rounding. That moves
// edges by a pixel and shades by a few steps; it never moves, removes or
// recolours a whole element. So a frame passes when
//  - the mean difference over all channels is small (edges are a small share
//    of the picture),
//  - few pixels differ by much (the edges themselves), and
//  - no 16x16 tile differs much on average: a missing or misplaced element
//    (a text line, a mesh, a sprite, a glow) fills the tiles it covers with
//    differences of its full contrast, where edge noise stays thin.
// Measured on the captures of scripts/test-web.sh: means up to 0.53, at most
// 0.02 % of the pixels far off, tiles up to 6.7. The limits leave about three
// times that; the smallest element, the loading screen's one-pixel dot text,
// lights a quarter of the tiles it crosses, a tile mean of about 60.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "output_files.h"
#include "platform/image_file.h"

namespace {

namespace fs = std::filesystem;
using output_files::image;
using output_files::wavSamples;

constexpr double MAX_MEAN_DIFFERENCE = 2.0;   // per channel, of 255 (the golden frames' limit too)
constexpr double MAX_FAR_PIXEL_SHARE = 0.01;  // pixels with a channel off by more than FAR_DIFFERENCE
constexpr int FAR_DIFFERENCE = 48;
constexpr int TILE = 16;  // pixels per tile side
constexpr double MAX_TILE_MEAN_DIFFERENCE = 24.0;
constexpr int MAX_SAMPLE_DIFFERENCE = 1;  // LSB of 16-bit PCM

bool frameWithinTolerance(const fs::path& native, const fs::path& web) {
  auto a = image(native), b = image(web);
  if (!a || !b) return false;
  const std::string name = web.filename().string();
  if (a->width != b->width || a->height != b->height || a->channels != b->channels) {
    std::printf("%s: %dx%d against %dx%d\n", name.c_str(), a->width, a->height, b->width, b->height);
    return false;
  }
  const int width = a->width, height = a->height, channels = a->channels;
  const int tilesX = (width + TILE - 1) / TILE, tilesY = (height + TILE - 1) / TILE;
  std::vector<double> tileSum(static_cast<std::size_t>(tilesX) * tilesY, 0.0);
  std::vector<int> tileValues(tileSum.size(), 0);
  double total = 0.0;
  long far = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels;
      int worst = 0;
      std::size_t tile = static_cast<std::size_t>(y / TILE) * tilesX + x / TILE;
      for (int c = 0; c < channels; ++c) {
        int difference = std::abs(a->pixels[at + c] - b->pixels[at + c]);
        total += difference;
        tileSum[tile] += difference;
        worst = std::max(worst, difference);
      }
      tileValues[tile] += channels;
      if (worst > FAR_DIFFERENCE) ++far;
    }
  }
  double mean = total / static_cast<double>(a->pixels.size());
  double farShare = static_cast<double>(far) / (static_cast<double>(width) * height);
  double worstTile = 0.0;
  int worstTileX = 0, worstTileY = 0;
  for (int ty = 0; ty < tilesY; ++ty) {
    for (int tx = 0; tx < tilesX; ++tx) {
      std::size_t tile = static_cast<std::size_t>(ty) * tilesX + tx;
      double tileMean = tileSum[tile] / tileValues[tile];
      if (tileMean > worstTile) {
        worstTile = tileMean;
        worstTileX = tx * TILE;
        worstTileY = ty * TILE;
      }
    }
  }
  bool within = mean < MAX_MEAN_DIFFERENCE && farShare < MAX_FAR_PIXEL_SHARE && worstTile < MAX_TILE_MEAN_DIFFERENCE;
  std::printf("%s: mean difference %.3f, %.2f %% of the pixels far off, worst tile %.1f at (%d, %d)%s\n", name.c_str(),
              mean, farShare * 100.0, worstTile, worstTileX, worstTileY, within ? "" : " BEYOND");
  return within;
}

bool soundWithinOneStep(const fs::path& native, const fs::path& web) {
  auto a = wavSamples(native), b = wavSamples(web);
  if (!a || !b) return false;
  if (a->size() != b->size()) {
    std::printf("audio.wav: %zu samples against %zu\n", b->size(), a->size());
    return false;
  }
  int worst = 0;
  long differing = 0;
  for (std::size_t i = 0; i < a->size(); ++i) {
    int difference = std::abs((*a)[i] - (*b)[i]);
    worst = std::max(worst, difference);
    if (difference != 0) ++differing;
  }
  std::printf("audio.wav: %zu samples, %ld differ, by up to %d\n", a->size(), differing, worst);
  return worst <= MAX_SAMPLE_DIFFERENCE;
}

// The files of a capture: the page's upload also holds its exit code.
std::set<std::string> captureFiles(const fs::path& directory) {
  std::set<std::string> names = output_files::fileNames(directory);
  names.erase("exit-code");
  return names;
}

int compareCapture(const fs::path& native, const fs::path& web) {
  std::set<std::string> names = captureFiles(native);
  if (names.empty() || names != captureFiles(web)) {
    std::printf("capture: the two directories hold different files (%zu native, %zu from the page)\n", names.size(),
                captureFiles(web).size());
    return 1;
  }
  int beyond = 0;
  for (const std::string& name : names) {
    bool within = name == "audio.wav" ? soundWithinOneStep(native / name, web / name)
                                      : frameWithinTolerance(native / name, web / name);
    if (!within) ++beyond;
  }
  std::printf("capture: %zu files, %d beyond the tolerance\n", names.size(), beyond);
  return beyond == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "capture") return compareCapture(argv[2], argv[3]);
  std::fprintf(stderr, "usage: te_web_compare capture NATIVE_DIR WEB_DIR\n");
  return 2;
}
