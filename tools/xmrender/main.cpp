// xmrender: renders an XM module with our loader, replay and mixer to a
// 44100 Hz 16-bit stereo WAV file, until the song returns to a position it
// has already played, or S seconds, or 20 minutes. --timeline prints every
// order start. Conventions of command-line audio tools: "-" for standard
// input or output, "--" ends the options, --name=value or --name value,
// messages on standard error prefixed with the program name, exit code 0 on
// success and 1 on any failure. No input, however wrong, ends in an
// exception or a signal.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "music/block_renderer.h"
#include "music/wav_file.h"
#include "platform/files.h"

namespace {

constexpr int RATE = 44100;
constexpr std::int64_t MAX_FRAMES = std::int64_t{20} * 60 * RATE;
constexpr int BLOCK_FRAMES = 4096;
constexpr int WRITE_BLOCKS = 16;  // 256 KiB per write
constexpr const char* USAGE =
    "usage: xmrender [options] IN.xm OUT.wav\n"
    "Renders an XM module to a 44100 Hz 16-bit stereo WAV file, until the song\n"
    "comes back to a position it has already played (at most 20 minutes).\n"
    "IN or OUT may be - for standard input or output.\n"
    "\n"
    "options:\n"
    "  --seconds S   render S seconds at most\n"
    "  --timeline    print \"order <o> row 0 at <seconds>\" at every order start\n"
    "  -h, --help    show this help and exit\n"
    "  --version     show the version and exit\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "xmrender: %s\n", message.c_str());
  return 1;
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "xmrender: %s\nTry 'xmrender --help' for more information.\n", message.c_str());
  return 1;
}

// A write to a closed pipe (xmrender OUT.wav | head) fails with an error
// instead of ending the process.
#if defined(SIGPIPE)
void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }
#else
void ignoreBrokenPipes() {}
#endif

std::string systemError() { return std::strerror(errno); }

// The whole of `path` ("-": standard input); false with a message when it cannot be read.
bool readAll(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  const bool standardInput = path == "-";
  std::FILE* input = standardInput ? stdin : platform::openFile(path, "rb");
  if (standardInput) platform::useBinaryMode(stdin);
  if (!input) {
    error = "cannot read " + path + ": " + systemError();
    return false;
  }
  std::vector<std::uint8_t> chunk(1 << 16);
  for (;;) {
    std::size_t got = std::fread(chunk.data(), 1, chunk.size(), input);
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < chunk.size()) break;
  }
  const bool failed = std::ferror(input) != 0;
  if (failed) error = "cannot read " + (standardInput ? std::string("standard input") : path) + ": " + systemError();
  if (!standardInput) std::fclose(input);
  return !failed;
}

struct Options {
  std::string input, output;
  double seconds = -1.0;
  bool timeline = false;
};

// 0: go on; otherwise the exit code (help and version print and end here).
int parseArguments(const std::vector<std::string>& arguments, Options& options, int& exitCode) {
  std::vector<std::string> files;
  bool optionsEnded = false;
  const std::size_t count = arguments.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::string argument = arguments[i];
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      files.push_back(argument);
      continue;
    }
    std::string value;
    bool hasValue = false;
    if (std::size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument = argument.substr(0, equals);
      hasValue = true;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if ((argument == "-h" || argument == "--help") && !hasValue) {
      std::fputs(USAGE, stdout);
      return exitCode = 0, 1;
    } else if (argument == "--version" && !hasValue) {
      std::printf("xmrender %s\n", XMRENDER_VERSION);
      return exitCode = 0, 1;
    } else if (argument == "--timeline" && !hasValue) {
      options.timeline = true;
    } else if (argument == "--seconds") {
      if (!hasValue) {
        if (i + 1 >= count) return exitCode = usageError("--seconds needs a number of seconds"), 1;
        value = arguments[++i];
      }
      char* end = nullptr;
      options.seconds = std::strtod(value.c_str(), &end);
      if (value.empty() || !end || *end != '\0' || !(options.seconds >= 0.0))
        return exitCode = usageError("--seconds needs a number of seconds, not \"" + value + "\""), 1;
    } else {
      return exitCode = usageError("unknown option " + argument), 1;
    }
  }
  if (files.size() != 2) {
    std::fputs(USAGE, stderr);
    return exitCode = 1, 1;
  }
  options.input = files[0];
  options.output = files[1];
  if (options.timeline && options.output == "-")
    return exitCode = usageError("--timeline prints to standard output, which holds the WAV file here"), 1;
  return 0;
}

int render(const Options& options) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!readAll(options.input, bytes, error)) return fail(error);
  std::unique_ptr<XmSong> song = loadSong(std::span<const std::uint8_t>(bytes), &error);
  if (!song) return fail((options.input == "-" ? "standard input" : options.input) + ": " + error);
  bytes = {};  // the song holds what it needs

  std::int64_t limit = MAX_FRAMES;
  if (options.seconds >= 0.0 && options.seconds * RATE < static_cast<double>(MAX_FRAMES))
    limit = static_cast<std::int64_t>(options.seconds * RATE + 0.5);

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
    if (options.timeline && event.order != lastOrder)
      std::printf("order %d row %d at %.3f\n", event.order, event.row, static_cast<double>(event.frame) / RATE);
    lastOrder = event.order;
  });

  const bool standardOutput = options.output == "-";
  // An existing regular file is written over in place and cut to its new
  // length at the end: the system then reuses its pages instead of freeing
  // them all at the open and allocating them again while writing.
  std::error_code status;
  const bool overwrite = !standardOutput && std::filesystem::is_regular_file(platform::filePath(options.output), status);
  std::FILE* output = standardOutput ? stdout : platform::openFile(options.output, overwrite ? "r+b" : "wb");
  if (standardOutput) platform::useBinaryMode(stdout);
  if (!output) return fail("cannot write " + options.output + ": " + systemError());
  const std::string outputName = standardOutput ? "standard output" : options.output;
  // Sizes of an unknown length until the end patches them (a pipe keeps them).
  std::vector<std::uint8_t> header = stereoWavHeader(0xFFFFFFFFu - 36, RATE);
  bool ok = std::fwrite(header.data(), 1, header.size(), output) == header.size();
  // Blocks are mixed BLOCK_FRAMES at a time and written WRITE_BLOCKS at a time.
  std::vector<std::int16_t> pending(2 * static_cast<std::size_t>(BLOCK_FRAMES) * WRITE_BLOCKS);
  std::size_t pendingFrames = 0;
  std::vector<std::uint8_t> little;
  auto flushPending = [&] {
    if (pendingFrames == 0) return true;
    const std::span<const std::int16_t> samples(pending.data(), 2 * pendingFrames);
    pendingFrames = 0;
    if constexpr (std::endian::native == std::endian::little)
      return std::fwrite(samples.data(), sizeof samples[0], samples.size(), output) == samples.size();
    little.clear();
    appendLittleEndian(samples, little);
    return std::fwrite(little.data(), 1, little.size(), output) == little.size();
  };
  std::int64_t written = 0;
  while (ok && written < limit && stopFrame < 0) {
    int frames = static_cast<int>(std::min<std::int64_t>(BLOCK_FRAMES, limit - written));
    renderer.renderBlock(pending.data() + 2 * pendingFrames, frames);
    if (stopFrame >= 0) frames = static_cast<int>(stopFrame - written);
    pendingFrames += static_cast<std::size_t>(frames);
    written += frames;
    if (pendingFrames + BLOCK_FRAMES > pending.size() / 2) ok = flushPending();
  }
  if (ok) ok = flushPending();
  int writeErrno = ok ? 0 : errno;
  if (ok && std::fseek(output, 0, SEEK_SET) == 0) {
    header = stereoWavHeader(static_cast<std::uint32_t>(written * 4), RATE);
    ok = std::fwrite(header.data(), 1, header.size(), output) == header.size();
    if (!ok) writeErrno = errno;
  }
  if (std::fflush(output) != 0 && ok) {
    ok = false;
    writeErrno = errno;
  }
  if (!standardOutput && std::fclose(output) != 0 && ok) {
    ok = false;
    writeErrno = errno;
  }
  if (ok && overwrite) {
    // What was longer than this render goes.
    std::filesystem::resize_file(platform::filePath(options.output), 44 + static_cast<std::uintmax_t>(written) * 4, status);
    if (status) {
      std::error_code ignored;
      std::filesystem::remove(platform::filePath(options.output), ignored);
      return fail("writing " + outputName + " failed: " + status.message());
    }
  }
  if (!ok) {
    if (!standardOutput) std::filesystem::remove(platform::filePath(options.output), status);
    return fail("writing " + outputName + " failed: " + std::strerror(writeErrno));
  }
  if (std::fflush(stdout) != 0) return fail(std::string("writing the timeline failed: ") + systemError());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ignoreBrokenPipes();
  try {
    Options options;
    int exitCode = 0;
    if (parseArguments(platform::commandLineArguments(argc, argv), options, exitCode) != 0) return exitCode;
    return render(options);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const std::exception& exception) {
    return fail(exception.what());
  } catch (...) {
    return fail("unexpected failure");
  }
}
