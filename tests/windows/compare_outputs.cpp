// Compares what the Windows build wrote under Wine with what the Linux build
// wrote (scripts/test-windows.sh runs it). Each command prints one line per
// item and exits with 0 when everything matches, 1 when something differs,
// 2 on bad usage or unreadable input.
//   te_compare_outputs assets LINUX_DIR WINDOWS_DIR   --dump-assets: pixels, every mesh number, module bytes
//   te_compare_outputs capture LINUX_DIR WINDOWS_DIR  directory capture: frames at the golden-frame
//                                                     tolerance, audio.wav within 1 LSB
//   te_compare_outputs wav LINUX.wav WINDOWS.wav      within 1 LSB
//   te_compare_outputs loading FRAME.png X Y W H      the rectangle shows the loading screen
//   te_compare_outputs heard RECORDING.raw FRAMES SONG.wav
//                                                     how far into the song a recording of the sound
//                                                     output had got after FRAMES frames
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
#include <sstream>
#include <string>
#include <vector>

#include "output_files.h"
#include "platform/image_file.h"

namespace {

namespace fs = std::filesystem;
using output_files::fileBytes;
using output_files::fileNames;
using output_files::image;
using output_files::wavSamples;

// The golden frames' tolerance (tests/golden): mean absolute difference per
// channel under 2 of 255, and under 1 % of the pixels with a channel off by
// more than 48.
constexpr double MAX_MEAN_DIFFERENCE = 2.0;
constexpr double MAX_FAR_PIXEL_SHARE = 0.01;
constexpr int FAR_CHANNEL_DIFFERENCE = 48;
constexpr int MAX_SAMPLE_DIFFERENCE = 1;  // LSB of 16-bit PCM

// Exact: same size and every channel of every pixel.
bool samePixels(const fs::path& fromLinux, const fs::path& fromWindows) {
  auto a = image(fromLinux), b = image(fromWindows);
  if (!a || !b) return false;
  if (a->width != b->width || a->height != b->height || a->channels != b->channels) {
    std::printf("  %s: %dx%dx%d against %dx%dx%d\n", fromWindows.filename().string().c_str(), a->width, a->height,
                a->channels, b->width, b->height, b->channels);
    return false;
  }
  long differing = 0;
  int worst = 0;
  for (std::size_t i = 0; i < a->pixels.size(); ++i) {
    int difference = std::abs(a->pixels[i] - b->pixels[i]);
    if (difference != 0) ++differing;
    worst = std::max(worst, difference);
  }
  if (differing != 0) {
    std::printf("  %s: %ld channel values differ, by up to %d\n", fromWindows.filename().string().c_str(), differing,
                worst);
  }
  return differing == 0;
}

// Every token of two OBJ files: numbers compared as the floats they stand for
// (bit for bit: %.9g reads back exactly), words as words.
bool sameMeshNumbers(const fs::path& fromLinux, const fs::path& fromWindows) {
  std::ifstream a(fromLinux), b(fromWindows);
  if (!a || !b) {
    std::printf("  cannot read %s\n", (!a ? fromLinux : fromWindows).string().c_str());
    return false;
  }
  std::vector<std::string> left{std::istream_iterator<std::string>(a), {}};
  std::vector<std::string> right{std::istream_iterator<std::string>(b), {}};
  if (left.size() != right.size()) {
    std::printf("  %s: %zu tokens against %zu\n", fromWindows.filename().string().c_str(), left.size(), right.size());
    return false;
  }
  long differing = 0;
  for (std::size_t i = 0; i < left.size(); ++i) {
    char* endLeft = nullptr;
    char* endRight = nullptr;
    float x = std::strtof(left[i].c_str(), &endLeft);
    float y = std::strtof(right[i].c_str(), &endRight);
    bool numbers = *endLeft == '\0' && *endRight == '\0' && endLeft != left[i].c_str();
    bool same = numbers ? std::memcmp(&x, &y, sizeof x) == 0 : left[i] == right[i];
    if (!same && differing++ == 0) {
      std::printf("  %s: token %zu is %s against %s\n", fromWindows.filename().string().c_str(), i, left[i].c_str(),
                  right[i].c_str());
    }
  }
  if (differing > 1)
    std::printf("  %s: %ld tokens differ in all\n", fromWindows.filename().string().c_str(), differing);
  return differing == 0;
}

bool sameBytes(const fs::path& fromLinux, const fs::path& fromWindows) {
  auto a = fileBytes(fromLinux), b = fileBytes(fromWindows);
  if (!a || !b) {
    std::printf("  cannot read %s\n", (!a ? fromLinux : fromWindows).string().c_str());
    return false;
  }
  if (*a != *b) std::printf("  %s: the bytes differ\n", fromWindows.filename().string().c_str());
  return *a == *b;
}

bool wavWithinOneStep(const fs::path& fromLinux, const fs::path& fromWindows) {
  auto a = wavSamples(fromLinux), b = wavSamples(fromWindows);
  if (!a || !b) return false;
  if (a->size() != b->size()) {
    std::printf("  %s: %zu samples against %zu\n", fromWindows.filename().string().c_str(), a->size(), b->size());
    return false;
  }
  int worst = 0;
  long differing = 0;
  for (std::size_t i = 0; i < a->size(); ++i) {
    int difference = std::abs((*a)[i] - (*b)[i]);
    worst = std::max(worst, difference);
    if (difference != 0) ++differing;
  }
  std::printf("  %s: %zu samples, %ld differ, by up to %d\n", fromWindows.filename().string().c_str(), a->size(),
              differing, worst);
  return worst <= MAX_SAMPLE_DIFFERENCE;
}

bool framesWithinTolerance(const fs::path& fromLinux, const fs::path& fromWindows) {
  auto a = image(fromLinux), b = image(fromWindows);
  if (!a || !b) return false;
  if (a->width != b->width || a->height != b->height || a->channels != b->channels) {
    std::printf("  %s: the sizes differ\n", fromWindows.filename().string().c_str());
    return false;
  }
  std::size_t pixels = a->pixels.size() / static_cast<std::size_t>(a->channels);
  double total = 0.0;
  long far = 0;
  for (std::size_t p = 0; p < pixels; ++p) {
    int worst = 0;
    for (int c = 0; c < a->channels; ++c) {
      std::size_t i = p * static_cast<std::size_t>(a->channels) + static_cast<std::size_t>(c);
      int difference = std::abs(a->pixels[i] - b->pixels[i]);
      total += difference;
      worst = std::max(worst, difference);
    }
    if (worst > FAR_CHANNEL_DIFFERENCE) ++far;
  }
  double mean = total / static_cast<double>(a->pixels.size());
  double farShare = static_cast<double>(far) / static_cast<double>(pixels);
  bool within = mean < MAX_MEAN_DIFFERENCE && farShare < MAX_FAR_PIXEL_SHARE;
  if (!within || mean > 0.0) {
    std::printf("  %s: mean difference %.3f, %.2f %% of the pixels far off\n", fromWindows.filename().string().c_str(),
                mean, farShare * 100.0);
  }
  return within;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int compareAssets(const fs::path& fromLinux, const fs::path& fromWindows) {
  std::vector<std::string> expected = {"module.xm", "logo.png"};
  for (int k = 0; k < 9; ++k) expected.push_back("texture-" + std::to_string(k) + ".png");
  for (int k = 0; k < 12; ++k) expected.push_back("mesh-" + std::to_string(k) + ".obj");
  int differing = 0;
  for (const std::string& name : expected) {
    bool same = false;
    if (endsWith(name, ".png")) {
      same = samePixels(fromLinux / name, fromWindows / name);
    } else if (endsWith(name, ".obj")) {
      same = sameMeshNumbers(fromLinux / name, fromWindows / name);
    } else {
      same = sameBytes(fromLinux / name, fromWindows / name);
    }
    std::printf("%-14s %s\n", name.c_str(), same ? "same" : "DIFFERS");
    if (!same) ++differing;
  }
  std::printf("assets: %d of %zu differ\n", differing, expected.size());
  return differing == 0 ? 0 : 1;
}

int compareCapture(const fs::path& fromLinux, const fs::path& fromWindows) {
  std::set<std::string> names = fileNames(fromLinux);
  if (names.empty() || names != fileNames(fromWindows)) {
    std::printf("capture: the two directories hold different files (%zu against %zu)\n", names.size(),
                fileNames(fromWindows).size());
    return 1;
  }
  int differing = 0;
  for (const std::string& name : names) {
    bool same = endsWith(name, ".wav") ? wavWithinOneStep(fromLinux / name, fromWindows / name)
                                       : framesWithinTolerance(fromLinux / name, fromWindows / name);
    if (!same) {
      std::printf("%s DIFFERS\n", name.c_str());
      ++differing;
    }
  }
  std::printf("capture: %zu files, %d beyond the tolerance\n", names.size(), differing);
  return differing == 0 ? 0 : 1;
}

// Black everywhere except white dot text in a band around 56-61 % of the
// height, within the middle 60 % of the width: the loading screen's title and
// percentage, and nothing any scene looks like.
int checkLoadingScreen(const fs::path& frame, int x, int y, int width, int height) {
  auto picture = image(frame);
  if (!picture) return 2;
  long lit = 0, stray = 0;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      int px = x + column, py = y + row;
      if (px < 0 || py < 0 || px >= picture->width || py >= picture->height) continue;
      const std::uint8_t* pixel =
          picture->pixels.data() + (static_cast<std::size_t>(py) * picture->width + px) * picture->channels;
      int brightest = std::max({pixel[0], pixel[1], pixel[2]});
      if (brightest <= 16) continue;
      double across = static_cast<double>(column) / width, down = static_cast<double>(row) / height;
      bool inBand = down >= 0.50 && down <= 0.66 && across >= 0.2 && across <= 0.8;
      if (inBand && brightest > 128) {
        ++lit;
      } else if (!inBand) {
        ++stray;
      }
    }
  }
  bool loading = lit >= 100 && stray == 0;
  std::printf("%s: %ld lit pixels in the text band, %ld outside: %s\n", frame.filename().string().c_str(), lit, stray,
              loading ? "loading screen" : "not the loading screen");
  return loading ? 0 : 1;
}

std::optional<std::vector<std::int16_t>> rawSamples(const fs::path& path, std::size_t frames) {
  auto bytes = fileBytes(path);
  if (!bytes) {
    std::printf("  cannot read %s\n", path.string().c_str());
    return std::nullopt;
  }
  std::size_t count = std::min(bytes->size() / 4, frames) * 2;
  std::vector<std::int16_t> samples(count);
  std::memcpy(samples.data(), bytes->data(), count * 2);  // S16LE, as recorded
  return samples;
}

// Where in the song the sound output was at the end of a recording of it
// (S16LE stereo at the song's rate, FRAMES frames from its start): the last
// KEY frames of sound before the end (silence left out: there the output had
// nothing to play, an underrun) are looked up in the song, within 1 LSB. A
// key that occurs nowhere (frames dropped or replayed around an underrun) is
// given up for an earlier one; one that occurs twice is ambiguous.
int heardPosition(const fs::path& recordingPath, std::size_t frames, const fs::path& songPath) {
  auto recording = rawSamples(recordingPath, frames);
  auto song = wavSamples(songPath);
  if (!recording || !song) return 2;
  std::size_t recorded = recording->size() / 2, songFrames = song->size() / 2;
  auto silent = [&](std::size_t r) { return (*recording)[r * 2] == 0 && (*recording)[r * 2 + 1] == 0; };
  auto same = [&](std::size_t r, std::size_t s) {
    return std::abs((*recording)[r * 2] - (*song)[s * 2]) <= MAX_SAMPLE_DIFFERENCE &&
           std::abs((*recording)[r * 2 + 1] - (*song)[s * 2 + 1]) <= MAX_SAMPLE_DIFFERENCE;
  };
  constexpr std::size_t KEY = 1024;  // frames, about 23 ms
  constexpr int ATTEMPTS = 20;       // keys tried, each ending a key earlier
  std::size_t end = recorded;        // the key ends before this recorded frame
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    std::vector<std::size_t> key;  // recorded frames with sound, last first
    for (std::size_t r = end; r-- > 0 && key.size() < KEY;) {
      if (!silent(r)) key.push_back(r);
    }
    if (key.size() < KEY) break;
    std::vector<std::size_t> matches;  // song frames just after the key
    for (std::size_t s = KEY; s <= songFrames; ++s) {
      std::size_t k = 0;
      while (k < KEY && same(key[k], s - 1 - k)) ++k;
      if (k == KEY) matches.push_back(s);
    }
    if (matches.size() == 1) {
      // Sound recorded after the key (another underrun's silence, or a glitch) is not counted.
      std::printf("heard: song at %.3f s after %.3f s of recording (key %d, %.3f s before the end)\n",
                  static_cast<double>(matches[0]) / 44100, static_cast<double>(recorded) / 44100, attempt + 1,
                  static_cast<double>(recorded - 1 - key[0]) / 44100);
      return 0;
    }
    if (matches.size() > 1) {
      std::printf("heard: the recording's end occurs %zu times in the song\n", matches.size());
      return 1;
    }
    end = key.back();
  }
  std::printf("heard: the recording's end is not in the song\n");
  return 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: te_compare_outputs assets|capture LINUX_DIR WINDOWS_DIR\n"
               "       te_compare_outputs wav LINUX.wav WINDOWS.wav\n"
               "       te_compare_outputs loading FRAME.png X Y W H\n"
               "       te_compare_outputs heard RECORDING.raw FRAMES SONG.wav\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string command = argv[1];
  if (command == "assets" && argc == 4) return compareAssets(argv[2], argv[3]);
  if (command == "capture" && argc == 4) return compareCapture(argv[2], argv[3]);
  if (command == "wav" && argc == 4) return wavWithinOneStep(argv[2], argv[3]) ? 0 : 1;
  if (command == "loading" && argc == 7) {
    return checkLoadingScreen(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
  }
  if (command == "heard" && argc == 5) {
    return heardPosition(argv[2], static_cast<std::size_t>(std::strtoull(argv[3], nullptr, 10)), argv[4]);
  }
  return usage();
}
