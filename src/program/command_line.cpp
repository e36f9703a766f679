/*
 * Turns the argument list after the program name into ProgramOptions, or into an error message and
 * nullopt. parseCommandLine walks the arguments once, pulling each flag's value through a local
 * lambda; numbers go through parseNumber and sizes through parseSize, which reads each side with
 * parseSide. --help and --version return at once. Every other combination rule is checked after
 * the loop, so flags may come in any order and the first rule that fails supplies the message.
 */
#include "program/command_line.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// A finite decimal number and nothing else: no leading space or plus sign,
// no hexadecimal (strtod would take those; not every C++ library reads
// floating point with std::from_chars yet).
bool parseNumber(const std::string& text, double& value) {
  // strtod would accept " 5", "+5" and "0x10" (as 16), so these are turned away before it runs;
  // "inf" and "nan" get past this test but fail isfinite below.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+' ||
      text.find_first_of("xX") != std::string::npos) {
    return false;
  }
  char* rest = nullptr;
  // strtod sets errno only on a range error and never clears it, so it is reset first; "1e999"
  // then fails through ERANGE.
  errno = 0;
  value = std::strtod(text.c_str(), &rest);
  // The whole text must be consumed: "5s" stops at 's' and is rejected.
  return errno == 0 && rest == text.c_str() + text.size() && std::isfinite(value);
}

// A whole number of pixels: digits only, no sign or space. Values beyond the
// largest size stop growing there, so any length of digits is safe.
bool parseSide(std::string_view text, int& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // The value is capped at LARGEST_SIDE + 1 (32769), so value * 10 + 9 never tops 327699 and
    // cannot overflow int. For "99999" the value runs 9, 99, 999, 9999, then 32769, which the
    // largest-size check turns away.
    value = std::min(value * 10 + (c - '0'), ProgramOptions::LARGEST_SIDE + 1);
  }
  return true;
}

// "WIDTHxHEIGHT" (or with a capital X) within the sizes the program takes.
bool parseSize(const std::string& text, ProgramOptions& options, std::string& error) {
  // The split is at the first x or X. In "64x48x2" the height text "48x2" fails parseSide, and
  // "x480" fails because the width text is empty.
  const std::size_t cross = text.find_first_of("xX");
  int width = 0;
  int height = 0;
  if (cross == std::string::npos || !parseSide(std::string_view(text).substr(0, cross), width) ||
      !parseSide(std::string_view(text).substr(cross + 1), height)) {
    error = "--size takes WIDTHxHEIGHT in pixels, e.g. 1920x1080, not '" + text + "'";
    return false;
  }
  // "63x48" fails here on its width and "64x47" on its height.
  if (width < ProgramOptions::SMALLEST_WIDTH || height < ProgramOptions::SMALLEST_HEIGHT) {
    error = "--size " + text + " is below the smallest size, " + std::to_string(ProgramOptions::SMALLEST_WIDTH) + "x" +
            std::to_string(ProgramOptions::SMALLEST_HEIGHT);
    return false;
  }
  if (width > ProgramOptions::LARGEST_SIDE || height > ProgramOptions::LARGEST_SIDE) {
    error = "--size " + text + " is above the largest size, " + std::to_string(ProgramOptions::LARGEST_SIDE) + "x" +
            std::to_string(ProgramOptions::LARGEST_SIDE);
    return false;
  }
  // Options are written only once every check has passed, so a rejected --size changes nothing.
  options.width = width;
  options.height = height;
  options.sizeGiven = true;
  return true;
}

}  // namespace

const char* usageText() {
  return "usage: trance-energy [--windowed | --fullscreen | --desktop] [--size WxH] [--timeline] [--digest]\n"
         "       trance-energy --capture OUT [--size WxH] [--fps N] [--from S] [--to S] [--timeline] [--digest]\n"
         "       trance-energy --dump-assets DIR\n"
         "       trance-energy --help | --version\n"
         "\n"
         "  --windowed, --fullscreen  answer the start-up question in advance\n"
         "  --desktop                 full screen at the desktop's own resolution, no display-mode switch\n"
         "  --size WxH                window or captured frames of W x H pixels (default 640x480): the\n"
         "                            4:3 picture as large as fits, centred, with black bars\n"
         "  --timeline                print a line at every scene switch, the music stop and the quit\n"
         "  --digest                  print a fingerprint of the generated textures and meshes once built\n"
         "  --capture OUT             render the show offline, frame by frame, with its sound:\n"
         "                            OUT a directory (PNG frames + audio.wav) or a .mp4/.mkv file\n"
         "  --fps N                   capture frame rate (default 60)\n"
         "  --from S, --to S          write only the frames from S to S seconds (the show still runs from 0)\n"
         "  --dump-assets DIR         write the generated textures, meshes, song and logo to DIR\n";
}

std::optional<ProgramOptions> parseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
  ProgramOptions options;
  bool captureOnly = false;  // --fps/--from/--to seen
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The lambda advances i, so the value is not read again as an argument, and a flag with
    // nothing after it reports that flag by name.
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) {
        error = argument + " needs a value";
        return false;
      }
      out = arguments[++i];
      return true;
    };
    std::string text;
    if (argument == "--windowed" || argument == "--fullscreen" || argument == "--desktop") {
      // --fullscreen and --desktop both set fullScreen to true; only --desktop also sets desktop.
      bool wanted = argument != "--windowed";
      bool desktop = argument == "--desktop";
      // Repeating a flag is accepted; any mix is not, even one where fullScreen agrees:
      // "--fullscreen --desktop" fails because desktop differs.
      if (options.fullScreen && (*options.fullScreen != wanted || options.desktop != desktop)) {
        error = "--windowed, --fullscreen and --desktop exclude each other";
        return std::nullopt;
      }
      options.fullScreen = wanted;
      options.desktop = desktop;
    } else if (argument == "--size") {
      if (!value(text)) return std::nullopt;
      if (!parseSize(text, options, error)) return std::nullopt;
    } else if (argument == "--timeline") {
      options.timeline = true;
    } else if (argument == "--digest") {
      options.digest = true;
    } else if (argument == "--help" || argument == "-h") {
      // Help and Version return before the rest of the arguments are read and before the checks
      // after the loop, so "--help --bogus" succeeds; errors in earlier arguments have already
      // returned.
      options.mode = ProgramOptions::Mode::Help;
      return options;
    } else if (argument == "--version") {
      options.mode = ProgramOptions::Mode::Version;
      return options;
    } else if (argument == "--capture") {
      if (!value(options.captureOutput)) return std::nullopt;
      if (options.captureOutput.empty()) {
        error = "--capture needs a non-empty output path";
        return std::nullopt;
      }
      // Of --capture and --dump-assets the later one sets the mode, and the rules after the loop
      // then apply to that mode.
      options.mode = ProgramOptions::Mode::Capture;
    } else if (argument == "--dump-assets") {
      if (!value(options.dumpDirectory)) return std::nullopt;
      if (options.dumpDirectory.empty()) {
        error = "--dump-assets needs a non-empty directory";
        return std::nullopt;
      }
      options.mode = ProgramOptions::Mode::DumpAssets;
    } else if (argument == "--fps") {
      double fps = 0;
      if (!value(text)) return std::nullopt;
      // The value is read as a double so that "30.0" passes as 30 while "29.97" is rejected; the
      // range is checked before the cast to int.
      if (!parseNumber(text, fps) || fps != std::floor(fps) || fps < 1 || fps > 1000) {
        error = "--fps takes a whole number from 1 to 1000, not '" + text + "'";
        return std::nullopt;
      }
      options.fps = static_cast<int>(fps);
      captureOnly = true;
    } else if (argument == "--from" || argument == "--to") {
      double seconds = 0;
      if (!value(text)) return std::nullopt;
      if (!parseNumber(text, seconds) || seconds < 0) {
        error = argument + " takes a time in seconds (0 or more), not '" + text + "'";
        return std::nullopt;
      }
      (argument == "--from" ? options.fromSeconds : options.toSeconds) = seconds;
      captureOnly = true;
    } else {
      error = "unknown argument '" + argument + "'";
      return std::nullopt;
    }
  }
  // Checked after the loop, so "--fps 30 --capture out" is accepted just as the reverse is.
  if (captureOnly && options.mode != ProgramOptions::Mode::Capture) {
    error = "--fps, --from and --to go with --capture";
    return std::nullopt;
  }
  // A negative toSeconds means "until the end" and skips this test; an equal --from and --to
  // passes.
  if (options.mode == ProgramOptions::Mode::Capture && options.toSeconds >= 0 &&
      options.toSeconds < options.fromSeconds) {
    error = "--to comes before --from";
    return std::nullopt;
  }
  // fullScreen is set by any of the three window flags, so each of them is refused outside Show
  // mode.
  if (options.mode != ProgramOptions::Mode::Show && options.fullScreen) {
    error = "--windowed, --fullscreen and --desktop only go with the live show";
    return std::nullopt;
  }
  if (options.desktop && options.sizeGiven) {
    error = "--desktop takes the desktop's own size; it does not go with --size";
    return std::nullopt;
  }
  if (options.mode == ProgramOptions::Mode::DumpAssets && options.sizeGiven) {
    error = "--size goes with the show or --capture";
    return std::nullopt;
  }
  if (options.mode == ProgramOptions::Mode::DumpAssets && (options.timeline || options.digest)) {
    // When both are given, --timeline is the one named.
    error = std::string(options.timeline ? "--timeline" : "--digest") + " does not go with --dump-assets";
    return std::nullopt;
  }
  return options;
}
