// xmrender IN.xm OUT.wav [--seconds S] [--timeline]
// Renders an XM module with our loader, replay and mixer to a 44100 Hz 16-bit
// stereo WAV file, until the song returns to a position it has already played,
// or S seconds, or 20 minutes. --timeline prints every order start.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "music/block_renderer.h"
#include "music/wav_file.h"

namespace {

constexpr int RATE = 44100;
constexpr std::int64_t MAX_FRAMES = std::int64_t{20} * 60 * RATE;
constexpr int BLOCK_FRAMES = 4096;

int usage() {
  std::fprintf(stderr, "usage: xmrender IN.xm OUT.wav [--seconds S] [--timeline]\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string inputPath, outputPath;
  double seconds = -1.0;
  bool timeline = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--timeline") {
      timeline = true;
    } else if (argument == "--seconds") {
      if (i + 1 >= argc) return usage();
      char* end = nullptr;
      seconds = std::strtod(argv[++i], &end);
      if (!end || *end != '\0' || !(seconds >= 0.0)) {
        std::fprintf(stderr, "xmrender: --seconds needs a number of seconds, not \"%s\"\n", argv[i]);
        return 1;
      }
    } else if (!argument.empty() && argument[0] == '-' && argument != "-") {
      std::fprintf(stderr, "xmrender: unknown option %s\n", argument.c_str());
      return usage();
    } else if (inputPath.empty()) {
      inputPath = argument;
    } else if (outputPath.empty()) {
      outputPath = argument;
    } else {
      return usage();
    }
  }
  if (inputPath.empty() || outputPath.empty()) return usage();

  std::ifstream input(inputPath, std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "xmrender: cannot read %s\n", inputPath.c_str());
    return 1;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  std::string error;
  std::unique_ptr<XmSong> song = loadSong(std::span<const std::uint8_t>(bytes), &error);
  if (!song) {
    std::fprintf(stderr, "xmrender: %s: %s\n", inputPath.c_str(), error.c_str());
    return 1;
  }

  std::int64_t limit = MAX_FRAMES;
  if (seconds >= 0.0 && seconds * RATE < static_cast<double>(MAX_FRAMES))
    limit = static_cast<std::int64_t>(seconds * RATE + 0.5);

  BlockRenderer renderer(*song, RATE);
  renderer.reset();
  std::unordered_set<std::int64_t> played;
  std::int64_t stopFrame = -1;
  int lastOrder = -1;
  // Whether a pattern loop was counting when the tick began (the observer runs
  // after the tick, which may have just ended the loop).
  bool loopCounting = false;
  renderer.setTickObserver([&](const TickEvent& event) {
    bool countingBefore = loopCounting;
    loopCounting = false;
    for (int k = 0; k < CHANNEL_COUNT; ++k) loopCounting = loopCounting || renderer.replay().channel(k).loopCount != 0;
    if (!event.rowStart || stopFrame >= 0 || event.frame >= limit) return;
    std::int64_t key = (static_cast<std::int64_t>(event.order) << 32) | static_cast<std::uint32_t>(event.row);
    if (!played.insert(key).second && !countingBefore) {
      stopFrame = event.frame;  // back at a position already played
      return;
    }
    if (timeline && event.order != lastOrder)
      std::printf("order %d row %d at %.3f\n", event.order, event.row, static_cast<double>(event.frame) / RATE);
    lastOrder = event.order;
  });

  std::FILE* output = std::fopen(outputPath.c_str(), "wb");
  if (!output) {
    std::fprintf(stderr, "xmrender: cannot write %s\n", outputPath.c_str());
    return 1;
  }
  std::vector<std::uint8_t> header = stereoWavHeader(0, RATE);
  bool ok = std::fwrite(header.data(), 1, header.size(), output) == header.size();
  std::vector<std::int16_t> block(2 * BLOCK_FRAMES);
  std::vector<std::uint8_t> little;
  std::int64_t written = 0;
  while (ok && written < limit && stopFrame < 0) {
    int frames = static_cast<int>(std::min<std::int64_t>(BLOCK_FRAMES, limit - written));
    renderer.renderBlock(block.data(), frames);
    if (stopFrame >= 0) frames = static_cast<int>(stopFrame - written);
    little.clear();
    appendLittleEndian(std::span<const std::int16_t>(block.data(), 2 * static_cast<std::size_t>(frames)), little);
    ok = std::fwrite(little.data(), 1, 4 * static_cast<std::size_t>(frames), output) ==
         4 * static_cast<std::size_t>(frames);
    written += frames;
  }
  if (ok) {
    header = stereoWavHeader(static_cast<std::uint32_t>(written * 4), RATE);
    ok = std::fseek(output, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), output) == header.size();
  }
  ok = std::fclose(output) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "xmrender: writing %s failed\n", outputPath.c_str());
    std::remove(outputPath.c_str());
    return 1;
  }
  std::fflush(stdout);
  return 0;
}
