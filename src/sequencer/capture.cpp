/*
 * Runs the offline capture. runCapture checks the output path and picks a FrameSink: numbered PNGs
 * in a directory, or raw RGB piped to ffmpeg for .mp4 or .mkv. A CaptureRun then drives the show
 * one main-loop turn at a time. Loading takes one turn per step. After that, each turn sets the
 * frame clock to frame / fps, advances the offline music and ticks the sequencer, while the
 * presenter's beforeSwap hook reads the back buffer and hands frames inside --from/--to to the
 * sink. At the end CaptureRun cuts the matching stretch of mixed sound and calls the sink's
 * finish, so the sink always sees begin, then writeFrame per kept frame, then finish.
 */
#include "sequencer/capture.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/image_file.h"
#include "platform/main_loop.h"
#include "platform/subprocess.h"
#include "sequencer/offline_music.h"
#include "sequencer/program.h"
#include "music/wav_file.h"

namespace {

// Where the show normally ends (order 27 row 60 plus the frame of the quit);
// only used to size the progress bar when no --to is given.
constexpr double SHOW_SECONDS_ESTIMATE = 183.0;

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The match is case-sensitive: "clip.MP4" is not a video name and is treated as a PNG directory.
bool isVideoFile(const std::string& path) { return endsWith(path, ".mp4") || endsWith(path, ".mkv"); }

// CaptureRun calls begin once before any frame, writeFrame once per kept frame in rising index
// order, and finish once with the interleaved stereo samples of exactly the kept frames. A false
// return fills error and ends the capture.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual bool begin(int fps, std::string& error) = 0;
  // rgb: the whole frame (picture and bars), rows top to bottom.
  virtual bool writeFrame(long frameIndex, const std::vector<std::uint8_t>& rgb, std::string& error) = 0;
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

  bool writeFrame(long frameIndex, const std::vector<std::uint8_t>& rgb, std::string& error) override {
    char name[32];
    // The index is the show's frame number, not a count of written files: a capture with --from 10
    // at 30 fps starts at frame-000300.png.
    std::snprintf(name, sizeof name, "frame-%06ld.png", frameIndex);
    // The reused image already holds the width, height and channel count set in the constructor,
    // so only the pixels change per frame.
    image.pixels = rgb;
    return platform::writePng(platform::fileName(platform::filePath(folder) / name), image, error, 1);
  }

  bool finish(const std::vector<std::int16_t>& audio, std::string& error) override {
    return writeStereoWav(platform::fileName(platform::filePath(folder) / "audio.wav"), audio, OfflineMusic::RATE, error);
  }

 private:
  std::string folder;
  platform::Image image;
};

// Raw frames go to ffmpeg while the show renders (H.264 into a temporary
// file); at the end the sound is muxed in, copying the video stream.
class EncoderSink : public FrameSink {
 public:
  // Every scratch file sits next to the output, with a suffix added to its full name: out.mp4 uses
  // out.mp4.video.mkv, out.mp4.audio.wav and out.mp4.ffmpeg.log.
  EncoderSink(std::string path, int width, int height)
      : frameSize(std::to_string(width) + "x" + std::to_string(height)), output(std::move(path)),
        videoPath(output + ".video.mkv"), audioPath(output + ".audio.wav"),
        logPath(output + ".ffmpeg.log") {}

  // The encoder is ended before its files are removed. The temporary video and sound are removed
  // whether the capture succeeded or failed.
  ~EncoderSink() override {
    encoder.finish();
    std::error_code ignored;
    std::filesystem::remove(platform::filePath(videoPath), ignored);
    std::filesystem::remove(platform::filePath(audioPath), ignored);
    // ffmpeg's log is kept only when an error message points to it.
    if (!keepLog) std::filesystem::remove(platform::filePath(logPath), ignored);
  }

  // ffmpeg reads raw rgb24 frames of frameSize from its standard input at the given rate and
  // writes H.264 to videoPath. -y overwrites a scratch file left from an earlier run.
  bool begin(int fps, std::string& error) override {
    const std::vector<std::string> arguments = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
        "-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", frameSize, "-framerate", std::to_string(fps),
        "-i", "pipe:0",
        "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
        videoPath};
    return encoder.start(arguments, logPath, error);
  }

  // The frame index is unused: frames in a raw pipe are timed only by their arrival order, so they
  // must come in order with none missing.
  bool writeFrame(long, const std::vector<std::uint8_t>& rgb, std::string& error) override {
    if (!encoder.write(rgb.data(), rgb.size())) {
      error = "ffmpeg stopped taking frames (see " + logPath + ")";
      keepLog = true;
      return false;
    }
    return true;
  }

  bool finish(const std::vector<std::int16_t>& audio, std::string& error) override {
    // A non-zero exit of the encoding pass means videoPath may be incomplete, so muxing is not
    // attempted.
    if (encoder.finish() != 0) {
      error = "ffmpeg could not encode the video (see " + logPath + ")";
      keepLog = true;
      return false;
    }
    if (!writeStereoWav(audioPath, audio, OfflineMusic::RATE, error)) return false;
    // The second pass copies the H.264 stream unchanged and only encodes the sound, as AAC at 192
    // kbit/s, into the final output.
    const std::vector<std::string> arguments = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", videoPath, "-i", audioPath,
        "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a", "192k", output};
    if (platform::runProgram(arguments, logPath) != 0) {
      error = "ffmpeg could not write " + output + " (see " + logPath + ")";
      keepLog = true;
      return false;
    }
    return true;
  }

 private:
  std::string frameSize;  // WxH
  std::string output;
  std::string videoPath;
  std::string audioPath;
  std::string logPath;
  bool keepLog = false;
  platform::ChildProcess encoder;
};

// A bar with frames per second and time left when stderr is a terminal, a line per 10 % otherwise.
class Progress {
 public:
  // total is at least 1 so the percentage never divides by zero.
  Progress(long expectedFrames) : total(std::max(1L, expectedFrames)), terminal(platform::errorOutputIsTerminal()) {
    started = std::chrono::steady_clock::now();
  }

  void update(long frames) {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double fps = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
    // The cap matters when the show runs past the estimate (no --to). For example, frame 5700 of
    // 5491 expected frames would otherwise give 103 %.
    int percent = static_cast<int>(std::min(100L, frames * 100 / total));
    if (terminal) {
      // On a terminal the bar is redrawn only every tenth frame.
      if (frames % 10 != 0) return;
      double left = fps > 0 ? static_cast<double>(std::max(0L, total - frames)) / fps : 0.0;
      // The bar has 30 columns: 45 % fills 45 * 30 / 100 = 13 of them with '#'.
      int filled = percent * 30 / 100;
      std::fprintf(stderr, "\r[%-30s] %3d%%  frame %ld  %.1f fps  %d:%02d left ", std::string(filled, '#').c_str(),
                   percent, frames, fps, static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    } else if (percent / 10 > reportedTenth) {
      reportedTenth = percent / 10;
      std::fprintf(stderr, "capture: %d%% (frame %ld, %.1f fps)\n", reportedTenth * 10, frames, fps);
    }
  }

  // Counts from now on (the frames start after start-up).
  void restart() { started = std::chrono::steady_clock::now(); }

  void done(long frames) {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (terminal) std::fputc('\n', stderr);
    std::fprintf(stderr, "capture: %ld frames rendered in %.1f s (%.1f fps)\n", frames, seconds,
                 seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  }

 private:
  long total;
  bool terminal;
  int reportedTenth = 0;
  std::chrono::steady_clock::time_point started;
};

int failWith(const std::string& message) {
  std::fprintf(stderr, "trance-energy: %s\n", message.c_str());
  return 1;
}

// The capture window ignores its events; quit messages are read directly in CaptureRun::turn
// through pollEvent.
int ignoreWindowEvents(GlWindow&, const platform::Event&) { return 0; }

// One capture from start-up to the written output, as turns of the main loop.
class CaptureRun : public std::enable_shared_from_this<CaptureRun> {
 public:
  // The progress total counts frame 0 as well. With --to 10 at 30 fps it is 301: frame 300 lies at
  // exactly t = 10 and is still rendered, since turn stops only when t > toSeconds. program is
  // built from music and clock, which are members declared above it.
  CaptureRun(const ProgramOptions& programOptions, std::unique_ptr<FrameSink> frameSink)
      : options(programOptions), sink(std::move(frameSink)), program(music, clock),
        progress(static_cast<long>((options.toSeconds >= 0 ? options.toSeconds : SHOW_SECONDS_ESTIMATE) *
                                   options.fps) +
                 1) {}

  // Window, sink and the start of start-up; then the loop. The exit code, or
  // platform::LOOP_RUNS_ON where the loop goes on after the call.
  int start() {
    program.presenter.setOffscreen(true);
    program.presenter.setKeepPictureShape(true);
    if (program.presenter.create(WINDOW_CAPTION, options.width, options.height, 32, 16, ignoreWindowEvents,
                                 false) != 0) {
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
    // The sink is opened before start-up, so an unusable output fails before any asset is
    // generated.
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
    // Runs just before each buffer swap, while the frame is still in the back buffer. Frames
    // before --from are rendered but skipped, and after the first failure nothing more is written.
    program.presenter.beforeSwap = [this] {
      if (!writeThisFrame || failed) return;
      readFrame(options.width, options.height, rgb);
      if (!sink->writeFrame(frame, rgb, error)) {
        failed = true;
        return;
      }
      // writeThisFrame turns on at --from and stays on, because t only grows. So the written
      // frames run without gaps from firstWritten to lastWritten.
      if (firstWritten < 0) firstWritten = frame;
      lastWritten = frame;
    };
    // shared_from_this needs the object to be owned by a shared_ptr, which runCapture's
    // make_shared provides. The loop callbacks keep the CaptureRun alive for as long as the loop
    // holds them.
    auto self = shared_from_this();
    return platform::runMainLoop([self] { return self->turn(); }, [self] { return self->finish(); });
  }

 private:
  bool turn() {
    // Each loading turn does one step. When loadingStep returns false, the digest is printed if
    // asked, start-up finishes and the progress clock restarts so asset time is not counted as
    // render time. The same turn then goes on to render frame 0.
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
    if (program.sequencer.quitRequested || failed) return false;
    platform::Event event;
    while (platform::pollEvent(event)) {
      if (event.type == platform::EventType::Quit) interrupted = true;
    }
    if (interrupted) return false;
    if (program.sequencer.quitRequested) return false;
    // Time comes from the frame count, not the wall clock: at 30 fps frame 45 is t = 1.5 s,
    // however long rendering took.
    double t = static_cast<double>(frame) / options.fps;
    if (options.toSeconds >= 0 && t > options.toSeconds) return false;
    clock.now = t;
    // Clock and music are both set to t before the tick, so the sequencer sees them at the same
    // moment.
    music.advanceTo(t);
    writeThisFrame = t >= options.fromSeconds;
    auto tickStart = std::chrono::steady_clock::now();
    program.presenter.beginFrame();
    program.sequencer.frameTick();
    int position = program.sequencer.scenePosition();
    sceneFrames[position] += 1;
    sceneSeconds[position] += std::chrono::duration<double>(std::chrono::steady_clock::now() - tickStart).count();
    ++frame;
    progress.update(frame);
    return true;
  }

  int finish() {
    progress.done(frame);
    // Only scenes that got frames are listed. Their fps is frames per second of tick time, not of
    // the whole capture.
    for (int i = 0; i < Sequencer::SCENE_COUNT; ++i) {
      if (sceneFrames[i] == 0) continue;
      std::fprintf(stderr, "capture: scene %d %-14s %6ld frames %7.1f fps\n", i, SCENE_CLASS_NAMES[i],
                   sceneFrames[i], sceneSeconds[i] > 0 ? static_cast<double>(sceneFrames[i]) / sceneSeconds[i] : 0.0);
    }

    // The sound of the written frames: the show's sound up to the music stop,
    // silence after it.
    std::vector<std::int16_t> audio;
    const int fps = options.fps;
    if (!failed && firstWritten >= 0) {
      // Frame k starts at sample k * RATE / fps, rounded down. The block for frames first to last
      // ends where frame last + 1 would begin, so adjacent ranges neither overlap nor leave gaps.
      auto sampleAt = [fps](long frameIndex) { return frameIndex * OfflineMusic::RATE / fps; };
      long begin = sampleAt(firstWritten);
      long end = sampleAt(lastWritten + 1);
      // The sound is stereo, two values per sample, zero-filled so that samples past the end of
      // music.samples() stay silent.
      audio.assign(static_cast<std::size_t>(end - begin) * 2, 0);
      const auto& sound = music.samples();
      for (long i = begin * 2; i < end * 2 && i < static_cast<long>(sound.size()); ++i) {
        audio[static_cast<std::size_t>(i - begin * 2)] = sound[static_cast<std::size_t>(i)];
      }
    }
    // The hook captures this, so it is cleared before shutdown and destroy, and no later swap can
    // write a frame through it.
    program.presenter.beforeSwap = nullptr;
    program.sequencer.shutDown();
    program.presenter.destroy();

    // A failure is reported before an interruption. Neither path calls sink->finish, so no
    // audio.wav or final video is written.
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
  // Stays -1 until a frame is written; finish uses that to detect an empty --from/--to range.
  long firstWritten = -1;
  long lastWritten = -1;
  bool writeThisFrame = false;
  bool failed = false;
  bool interrupted = false;  // a quit message (Ctrl+C, SIGTERM) ends the capture early
  std::vector<std::uint8_t> rgb;
  // Per scene: frames and wall time of their ticks (render, read-back, encoding hand-off).
  std::array<long, Sequencer::SCENE_COUNT> sceneFrames{};
  std::array<double, Sequencer::SCENE_COUNT> sceneSeconds{};
};

}  // namespace

// glReadPixels returns rows bottom-up, and the loop flips them so row 0 of rgb is the top, as the
// sinks expect. Pack alignment 1 keeps rows at exactly width * 3 bytes, which the stride assumes
// even when that is not a multiple of 4 (width 641 gives 1923 bytes).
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
    // parent_path is empty for a bare name such as out.mp4, and that case is not checked.
    std::filesystem::path parent = platform::filePath(output).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent)) {
      return failWith("the folder of " + output + " does not exist");
    }
    if (std::filesystem::is_directory(platform::filePath(output))) return failWith(output + " is a directory");
    sink = std::make_unique<EncoderSink>(output, options.width, options.height);
  } else {
    // A path that does not exist is accepted; PngDirectorySink::begin creates it.
    if (std::filesystem::exists(platform::filePath(output)) && !std::filesystem::is_directory(platform::filePath(output))) {
      return failWith(output + " exists and is not a directory (a video file must end in .mp4 or .mkv)");
    }
    sink = std::make_unique<PngDirectorySink>(output, options.width, options.height);
  }

  // The show from time 0, one frame per turn of the main loop, after the
  // loading steps (one per turn as well).
  auto run = std::make_shared<CaptureRun>(options, std::move(sink));
  return run->start();
}
