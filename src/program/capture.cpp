#include "program/capture.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "music/wav_file.h"
#include "platform/console.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/image_file.h"
#include "platform/main_loop.h"
#include "platform/subprocess.h"
#include "program/offline_music.h"
#include "program/program.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1  // OpenGL 1.2; absent from OpenGL 1.1 headers
#endif

namespace {

// Where the show normally ends (order 27 row 60 plus the frame of the quit);
// only used to size the progress bar when no --to is given.
constexpr double SHOW_SECONDS_ESTIMATE = 183.0;

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isVideoFile(const std::string& path) { return endsWith(path, ".mp4") || endsWith(path, ".mkv"); }

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual bool begin(int fps, std::string& error) = 0;
  // Reads the finished frame (width x height: the whole drawable, picture and
  // bars) from the back buffer and writes it.
  virtual bool writeFrame(long frameIndex, std::string& error) = 0;
  virtual bool finish(const std::vector<std::int16_t>& audio, std::string& error) = 0;
};

// OUT/frame-000000.png ... (numbered by the frame's index in the show) and OUT/audio.wav.
class PngDirectorySink : public FrameSink {
 public:
  PngDirectorySink(std::string directory, int width, int height) : folder(std::move(directory)) {
    image.width = width;
    image.height = height;
    image.channels = 3;
  }

  bool begin(int, std::string& error) override {
    std::error_code code;
    std::filesystem::create_directories(platform::filePath(folder), code);
    if (code || !std::filesystem::is_directory(platform::filePath(folder))) {
      error = "cannot create the capture directory " + folder + (code ? ": " + code.message() : "");
      return false;
    }
    return true;
  }

  bool writeFrame(long frameIndex, std::string& error) override {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", frameIndex);
    readFrame(image.width, image.height, image.pixels);
    return platform::writePng(platform::fileName(platform::filePath(folder) / name), image, error, 1);
  }

  bool finish(const std::vector<std::int16_t>& audio, std::string& error) override {
    return writeStereoWav(platform::fileName(platform::filePath(folder) / "audio.wav"), audio, OUTPUT_RATE, error);
  }

 private:
  std::string folder;
  platform::Image image;
};

// Raw frames go to ffmpeg while the show renders (H.264 into a temporary
// file); at the end the sound is muxed in, copying the video stream.
class EncoderSink : public FrameSink {
 public:
  EncoderSink(std::string path, int frameWidth, int frameHeight)
      : width(frameWidth),
        height(frameHeight),
        pixels(static_cast<std::size_t>(frameWidth) * static_cast<std::size_t>(frameHeight) * 4),
        frameSize(std::to_string(frameWidth) + "x" + std::to_string(frameHeight)),
        output(std::move(path)),
        videoPath(output + ".video.mkv"),
        audioPath(output + ".audio.wav"),
        logPath(output + ".ffmpeg.log") {}

  ~EncoderSink() override {
    encoder.finish();
    std::error_code ignored;
    std::filesystem::remove(platform::filePath(videoPath), ignored);
    std::filesystem::remove(platform::filePath(audioPath), ignored);
    // ffmpeg's log is kept only when an error message points to it.
    if (!keepLog) std::filesystem::remove(platform::filePath(logPath), ignored);
  }

  bool begin(int fps, std::string& error) override {
    const std::vector<std::string> arguments = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "rawvideo", "-pixel_format", "bgr0",
        "-video_size", frameSize, "-framerate", std::to_string(fps), "-i", "pipe:0",
        // The frames are sRGB, whose primaries are BT.709's: converted with the
        // BT.709 matrix to limited range at every size, and tagged so (in the
        // stream itself and, copied, in the file), so a player converts back
        // with the same matrix instead of guessing one by the picture's size.
        "-vf", "vflip,scale=out_color_matrix=bt709:out_range=tv", "-c:v", "libx264", "-preset", "superfast", "-crf",
        "18", "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
        "-color_range", "tv", videoPath};
    return encoder.start(arguments, logPath, error);
  }

  bool writeFrame(long, std::string& error) override {
    // The frame as the GL keeps it: 4 bytes a pixel in BGRA order, rows
    // bottom to top, which it copies out without converting; ffmpeg flips
    // it and ignores the fourth byte.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    if (!encoder.write(pixels.data(), pixels.size())) {
      error = "ffmpeg stopped taking frames (see " + logPath + ")";
      keepLog = true;
      return false;
    }
    return true;
  }

  bool finish(const std::vector<std::int16_t>& audio, std::string& error) override {
    if (encoder.finish() != 0) {
      error = "ffmpeg could not encode the video (see " + logPath + ")";
      keepLog = true;
      return false;
    }
    if (!writeStereoWav(audioPath, audio, OUTPUT_RATE, error)) return false;
    std::vector<std::string> arguments = {"ffmpeg",  "-hide_banner", "-loglevel", "error", "-nostdin", "-y",   "-i",
                                          videoPath, "-i",           audioPath,   "-map",  "0:v",      "-map", "1:a",
                                          "-c:v",    "copy",         "-c:a",      "aac",   "-b:a",     "192k"};
    // An MP4's index (moov) ahead of the frames (mdat): a browser or a video
    // site can start playing before it has the whole file.
    if (endsWith(output, ".mp4")) arguments.insert(arguments.end(), {"-movflags", "+faststart"});
    arguments.push_back(output);
    if (platform::runProgram(arguments, logPath) != 0) {
      error = "ffmpeg could not write " + output + " (see " + logPath + ")";
      keepLog = true;
      return false;
    }
    return true;
  }

 private:
  int width;
  int height;
  std::vector<std::uint8_t> pixels;  // one frame as read back
  std::string frameSize;             // WxH
  std::string output;
  std::string videoPath;
  std::string audioPath;
  std::string logPath;
  bool keepLog = false;
  platform::ChildProcess encoder;
};

std::string minutesAndSeconds(double seconds) {
  const long whole = std::lround(std::max(0.0, seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

// The frames a capture skips (before --from: hidden, cheap) and writes, and
// the time left from the average cost of each kind so far. A bar when stderr
// is a terminal, otherwise a line at the start of the written frames and per
// 10 % of them.
class Progress {
 public:
  Progress(long framesToSkip, long framesToWrite)
      : skipTotal(std::max(0L, framesToSkip)),
        writeTotal(std::max(1L, framesToWrite)),
        terminal(platform::errorOutputIsTerminal()) {}

  // Counts from now on (the frames start after start-up).
  void restart() { started = std::chrono::steady_clock::now(); }

  // One more frame, written or skipped, which took the given wall seconds.
  void frameDone(bool written, double seconds) {
    (written ? writtenFrames : skippedFrames) += 1;
    (written ? writeSeconds : skipSeconds) += seconds;
    if (terminal) {
      if ((writtenFrames + skippedFrames) % 10 == 0) showBar();
      return;
    }
    if (!written) return;
    const int percent = static_cast<int>(std::min(100L, writtenFrames * 100 / writeTotal));
    if (writtenFrames == 1 || percent / 10 > reportedTenth) {
      reportedTenth = percent / 10;
      std::fprintf(stderr, "capture: %d%% (%ld frames written, %ld skipped, %s left)\n", percent, writtenFrames,
                   skippedFrames, timeLeft().c_str());
    }
  }

  long written() const { return writtenFrames; }
  long skipped() const { return skippedFrames; }

  void done() {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (terminal) std::fputc('\n', stderr);
    std::fprintf(stderr, "capture: %ld frames written (%.1f fps), %ld skipped (%.1f fps), in %.1f s\n", writtenFrames,
                 rate(writtenFrames, writeSeconds), skippedFrames, rate(skippedFrames, skipSeconds), seconds);
  }

  static double rate(long frames, double seconds) { return seconds > 0 ? static_cast<double>(frames) / seconds : 0.0; }

 private:
  // Unknown ("?:??") until a frame of each kind still to come has been timed.
  std::string timeLeft() const {
    const long skipLeft = std::max(0L, skipTotal - skippedFrames);
    const long writeLeft = std::max(0L, writeTotal - writtenFrames);
    if ((skipLeft > 0 && skippedFrames == 0) || (writeLeft > 0 && writtenFrames == 0)) return "?:??";
    double left = 0.0;
    if (skipLeft > 0) left += static_cast<double>(skipLeft) * skipSeconds / static_cast<double>(skippedFrames);
    if (writeLeft > 0) left += static_cast<double>(writeLeft) * writeSeconds / static_cast<double>(writtenFrames);
    return minutesAndSeconds(left);
  }

  void showBar() const {
    if (writtenFrames == 0) {
      std::fprintf(stderr, "\rskipping to the first frame: %ld of %ld skipped  %.0f fps  %s left ", skippedFrames,
                   skipTotal, rate(skippedFrames, skipSeconds), timeLeft().c_str());
      return;
    }
    const int percent = static_cast<int>(std::min(100L, writtenFrames * 100 / writeTotal));
    const int filled = percent * 30 / 100;
    std::fprintf(stderr, "\r[%-30s] %3d%%  %ld written  %ld skipped  %.1f fps  %s left ",
                 std::string(filled, '#').c_str(), percent, writtenFrames, skippedFrames,
                 rate(writtenFrames, writeSeconds), timeLeft().c_str());
  }

  long skipTotal;
  long writeTotal;
  bool terminal;
  long writtenFrames = 0;
  long skippedFrames = 0;
  double writeSeconds = 0.0;
  double skipSeconds = 0.0;
  int reportedTenth = 0;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// Frame k of the capture is at k / fps seconds: the first one at or after the given time.
long firstFrameAtOrAfter(double seconds, int fps) {
  if (seconds <= 0) return 0;
  long k = static_cast<long>(std::ceil(seconds * fps));
  while (k > 0 && static_cast<double>(k - 1) / fps >= seconds) --k;
  while (static_cast<double>(k) / fps < seconds) ++k;
  return k;
}

int failWith(const std::string& message) {
  std::fprintf(stderr, "trance-energy: %s\n", message.c_str());
  return 1;
}

int ignoreWindowEvents(GlWindow&, const platform::Event&) { return 0; }

// One capture from start-up to the written output, as turns of the main loop.
class CaptureRun : public std::enable_shared_from_this<CaptureRun> {
 public:
  CaptureRun(const ProgramOptions& programOptions, std::unique_ptr<FrameSink> frameSink)
      : options(programOptions),
        sink(std::move(frameSink)),
        program(music, clock),
        progress(firstFrameAtOrAfter(options.fromSeconds, options.fps),
                 firstFrameAtOrAfter(options.toSeconds >= 0 ? options.toSeconds : SHOW_SECONDS_ESTIMATE, options.fps) +
                     1 - firstFrameAtOrAfter(options.fromSeconds, options.fps)) {}

  // Window, sink and the start of start-up; then the loop. The exit code, or
  // platform::LOOP_RUNS_ON where the loop goes on after the call.
  int start() {
    program.presenter.setOffscreen(true);
    // The read-back of a written frame waits for it; a skipped one is never waited for.
    program.presenter.finishesFrames = false;
    program.presenter.setKeepPictureShape(true);
    if (program.presenter.create(WINDOW_CAPTION, options.width, options.height, 32, 16, ignoreWindowEvents, false) !=
        0) {
      return failWith("cannot create an OpenGL context of " + std::to_string(options.width) + "x" +
                      std::to_string(options.height) + ": " + platform::lastError());
    }
    if (std::string problem = drawableProblem(options.width, options.height, true); !problem.empty()) {
      program.presenter.destroy();
      return failWith(problem);
    }
    if (options.timeline) {
      program.sequencer.timeline = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
      };
    }
    if (!sink->begin(options.fps, error)) {
      program.presenter.destroy();
      return failWith(error);
    }
    if (!program.beginStartUp()) {
      program.sequencer.shutDown();
      program.presenter.destroy();
      if (!music.loadError().empty()) std::fprintf(stderr, "trance-energy: %s\n", music.loadError().c_str());
      return 1;
    }
    program.presenter.beforeSwap = [this] {
      if (!writeThisFrame || failed) return;
      if (!sink->writeFrame(frame, error)) {
        failed = true;
        return;
      }
      if (firstWritten < 0) firstWritten = frame;
      lastWritten = frame;
    };
    auto self = shared_from_this();
    return platform::runMainLoop([self] { return self->turn(); }, [self] { return self->finish(); });
  }

 private:
  bool turn() {
    if (loading) {
      program.presenter.beginFrame();
      if (program.loadingStep()) return true;
      loading = false;
      if (options.digest) {
        std::printf("%s\n", program.contentDigest().c_str());
        std::fflush(stdout);
      }
      program.finishStartUp();
      progress.restart();
    }
    // Skipped frames draw nothing: where each turn of the loop is a frame on
    // the display (a browser), a turn runs as many of them as fit in 20 ms.
    // A written frame always ends its turn.
    const auto turnStart = std::chrono::steady_clock::now();
    for (;;) {
      if (!nextFrame()) return false;
      if (writeThisFrame || std::chrono::steady_clock::now() - turnStart > std::chrono::milliseconds(20)) return true;
    }
  }

  // Runs the next frame of the capture; false when the capture ends instead.
  bool nextFrame() {
    if (program.sequencer.quitRequested || failed) return false;
    platform::Event event;
    while (platform::pollEvent(event)) {
      if (event.type == platform::EventType::Quit) interrupted = true;
    }
    if (interrupted) return false;
    if (program.sequencer.quitRequested) return false;
    double t = static_cast<double>(frame) / options.fps;
    if (options.toSeconds >= 0 && t > options.toSeconds) return false;
    clock.now = t;
    music.advanceTo(t);
    writeThisFrame = t >= options.fromSeconds;
    // Frames before --from run hidden: the show's state advances, nothing is drawn.
    program.presenter.setFramesHidden(!writeThisFrame);
    auto tickStart = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    program.presenter.beginFrame();
    program.sequencer.frameTick();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tickStart).count();
    SceneCost& cost = (writeThisFrame ? writtenCost : skippedCost)[program.sequencer.scenePosition()];
    cost.frames += 1;
    cost.seconds += seconds;
    cost.cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    ++frame;
    progress.frameDone(writeThisFrame, seconds);
    return true;
  }

  int finish() {
    progress.done();
    for (int i = 0; i < Sequencer::SCENE_COUNT; ++i) {
      const SceneCost& written = writtenCost[static_cast<std::size_t>(i)];
      const SceneCost& skipped = skippedCost[static_cast<std::size_t>(i)];
      if (written.frames == 0 && skipped.frames == 0) continue;
      std::fprintf(stderr,
                   "capture: scene %d %-14s %6ld written %7.1f fps %6.1f cpu ms %6ld skipped %7.1f fps %6.1f cpu ms\n",
                   i, SCENE_CLASS_NAMES[i], written.frames, Progress::rate(written.frames, written.seconds),
                   written.cpuMilliseconds(), skipped.frames, Progress::rate(skipped.frames, skipped.seconds),
                   skipped.cpuMilliseconds());
    }

    // The sound of the written frames: the show's sound up to the music stop,
    // silence after it.
    std::vector<std::int16_t> audio;
    const int fps = options.fps;
    if (!failed && firstWritten >= 0) {
      auto sampleAt = [fps](long frameIndex) { return frameIndex * OUTPUT_RATE / fps; };
      long begin = sampleAt(firstWritten);
      long end = sampleAt(lastWritten + 1);
      audio.assign(static_cast<std::size_t>(end - begin) * 2, 0);
      const auto& sound = music.samples();
      for (long i = begin * 2; i < end * 2 && i < static_cast<long>(sound.size()); ++i) {
        audio[static_cast<std::size_t>(i - begin * 2)] = sound[static_cast<std::size_t>(i)];
      }
    }
    program.presenter.beforeSwap = nullptr;
    program.sequencer.shutDown();
    program.presenter.destroy();

    if (failed) return failWith(error);
    if (interrupted) {
      return failWith("capture interrupted after " + std::to_string(frame) + " frames; nothing more is written");
    }
    if (firstWritten < 0) return failWith("no frame lies in the chosen --from/--to range");
    if (!sink->finish(audio, error)) return failWith(error);
    std::fprintf(stderr, "capture: wrote frames %ld to %ld to %s\n", firstWritten, lastWritten,
                 options.captureOutput.c_str());
    return 0;
  }

  ProgramOptions options;
  std::unique_ptr<FrameSink> sink;
  FrameClock clock;
  OfflineMusic music;
  Program program;
  Progress progress;
  std::string error;
  bool loading = true;
  long frame = 0;
  long firstWritten = -1;
  long lastWritten = -1;
  bool writeThisFrame = false;
  bool failed = false;
  bool interrupted = false;  // a quit message (Ctrl+C, SIGTERM) ends the capture early
  // Per scene, written and skipped apart: frames, and the wall time and the
  // processor time of their ticks (render, read-back, encoding hand-off; the
  // processor time of every thread of this process where the C library's
  // clock() counts it, as glibc's does, but not the encoder's).
  struct SceneCost {
    long frames = 0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double cpuMilliseconds() const { return frames > 0 ? cpuSeconds * 1000.0 / static_cast<double>(frames) : 0.0; }
  };
  std::array<SceneCost, Sequencer::SCENE_COUNT> writtenCost{};
  std::array<SceneCost, Sequencer::SCENE_COUNT> skippedCost{};
};

}  // namespace

void readFrame(int width, int height, std::vector<std::uint8_t>& rgb) {
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> bottomUp(stride * static_cast<std::size_t>(height));
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  rgb.resize(bottomUp.size());
  for (int y = 0; y < height; ++y) {
    std::copy_n(bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride,
                rgb.data() + static_cast<std::size_t>(y) * stride);
  }
}

int runCapture(const ProgramOptions& options) {
  const std::string& output = options.captureOutput;
  std::unique_ptr<FrameSink> sink;
  if (isVideoFile(output)) {
    // H.264 in 4:2:0 (what players take) halves the colour planes both ways.
    if (options.width % 2 != 0 || options.height % 2 != 0) {
      return failWith("a video needs an even width and height, not " + std::to_string(options.width) + "x" +
                      std::to_string(options.height) + " (capture to a directory for PNG frames of any size)");
    }
    if (!platform::programAvailable("ffmpeg")) {
      return failWith("writing " + output + " needs ffmpeg, which is not installed (capture to a directory instead)");
    }
    std::filesystem::path parent = platform::filePath(output).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent)) {
      return failWith("the folder of " + output + " does not exist");
    }
    if (std::filesystem::is_directory(platform::filePath(output))) return failWith(output + " is a directory");
    sink = std::make_unique<EncoderSink>(output, options.width, options.height);
  } else {
    const std::filesystem::path outputPath = platform::filePath(output);
    if (std::filesystem::exists(outputPath) && !std::filesystem::is_directory(outputPath)) {
      return failWith(output + " exists and is not a directory (a video file must end in .mp4 or .mkv)");
    }
    sink = std::make_unique<PngDirectorySink>(output, options.width, options.height);
  }

  // The show from time 0, one frame per turn of the main loop, after the
  // loading steps (one per turn as well).
  auto run = std::make_shared<CaptureRun>(options, std::move(sink));
  return run->start();
}
