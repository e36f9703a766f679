// The offline capture: the song position per frame follows the block rule,
// scene switches land on the right frame, and captures repeat exactly.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "music/block_renderer.h"
#include "music/xm_song.h"
#include "platform/image_file.h"
#include "platform/resources.h"
#include "platform/subprocess.h"
#include "program/capture.h"
#include "program/offline_music.h"
#include "program/program.h"
#include "render/picture.h"
#include "sequencer/sequencer.h"
#include "shell/frame_presenter.h"

namespace {

constexpr int FPS = 60;

// The song's position at the end of every 884-frame block, rendered independently.
std::vector<SongPosition> blockEndPositions(int blocks) {
  auto song = loadSong(platform::findResource("MODULE"));
  std::vector<SongPosition> positions;
  if (!song) return positions;
  BlockRenderer renderer(*song, 44100);
  renderer.reset();
  std::vector<std::int16_t> block(884 * 2);
  for (int i = 0; i < blocks; ++i) positions.push_back(renderer.renderBlock(block.data(), 884));
  return positions;
}

class RecordingScene : public Scene {
 public:
  std::vector<FrameInfo> frames;
  int init() override { return doNothing(); }
  int render(const FrameInfo& info) override {
    frames.push_back(info);
    return 0;
  }
  int shutdown() override { return doNothing(); }
};

int ignoreEvents(GlWindow&, const platform::Event&) { return 0; }

std::vector<char> fileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The top-level box types of an MP4 file, in file order.
std::vector<std::string> topLevelBoxes(const std::filesystem::path& path) {
  const std::vector<char> bytes = fileBytes(path);
  std::vector<std::string> boxes;
  std::size_t at = 0;
  auto byteAt = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])); };
  while (at + 8 <= bytes.size()) {
    std::uint64_t size = byteAt(at) << 24 | byteAt(at + 1) << 16 | byteAt(at + 2) << 8 | byteAt(at + 3);
    boxes.emplace_back(bytes.data() + at + 4, 4);
    if (size == 1 && at + 16 <= bytes.size()) {
      size = 0;
      for (std::size_t i = 0; i < 8; ++i) size = size << 8 | byteAt(at + 8 + i);
    }
    if (size < 8) break;  // 0: to the end of the file
    at += size;
  }
  return boxes;
}

// The whole output of a command (a tool the test runs on its own files).
std::string commandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  pclose(pipe);
  return output;
}

std::filesystem::path scratch(const std::string& name) {
  auto path = std::filesystem::temp_directory_path() / ("te-capture-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(path);
  return path;
}

}  // namespace

TEST(OfflineMusic, ReportsThePositionAtTheEndOfTheBlockBeingHeard) {
  OfflineMusic music;
  ASSERT_TRUE(music.init());
  ASSERT_TRUE(music.load("MODULE")) << music.loadError();
  EXPECT_EQ(music.order(), 0);
  EXPECT_EQ(music.row(), 0);
  auto expected = blockEndPositions(2000);
  music.play();
  for (int frame = 0; frame < 2000 * 884 / 44100 * FPS; frame += 7) {
    double t = static_cast<double>(frame) / FPS;
    music.advanceTo(t);
    auto block = static_cast<std::size_t>(std::floor(t * 44100 / 884));
    ASSERT_LT(block, expected.size());
    ASSERT_EQ(music.order(), expected[block].order) << "frame " << frame;
    ASSERT_EQ(music.row(), expected[block].row) << "frame " << frame;
  }
}

TEST(OfflineMusic, StopEndsTheSoundAndKeepsTheLastPosition) {
  OfflineMusic music;
  ASSERT_TRUE(music.load("MODULE"));
  music.play();
  music.advanceTo(10.0);
  int order = music.order();
  int row = music.row();
  music.stop();
  EXPECT_EQ(music.samples().size(), 441000u * 2);
  music.advanceTo(20.0);
  EXPECT_EQ(music.order(), order);
  EXPECT_EQ(music.row(), row);
  EXPECT_EQ(music.samples().size(), 441000u * 2);
}

TEST(OfflineMusic, AForeignModuleFailsToLoadWithAReason) {
  OfflineMusic music;
  EXPECT_FALSE(music.load("NO SUCH RESOURCE"));
  EXPECT_FALSE(music.loadError().empty());
}

// The sequencer on the capture clock: the switch to the title scene comes on
// the first frame whose heard block ends in order 4.
TEST(CaptureTiming, SceneSwitchLandsOnTheFrameTheBlockRuleGives) {
  FramePresenter presenter;
  presenter.setOffscreen(true);
  if (presenter.create("test", 640, 480, 32, 16, ignoreEvents, false) != 0) GL_UNAVAILABLE("no GL context");
  FrameClock clock;
  OfflineMusic music;
  ASSERT_TRUE(music.load("MODULE"));
  std::vector<std::unique_ptr<RecordingScene>> scenes;
  Sequencer::SceneTable table;
  Sequencer::ClassNames names;
  for (int i = 0; i < Sequencer::SCENE_COUNT; ++i) {
    scenes.push_back(std::make_unique<RecordingScene>());
    table[i] = scenes.back().get();
    names[i] = "Scene";
  }
  Sequencer sequencer(table, names, music, clock, presenter);
  music.play();
  clock.restart(0.0);

  // Order 4 begins at frame 4 x 293,760; the block holding that frame is the
  // first whose end position is order 4.
  const long switchBlock = 4L * 293760 / 884;
  const long switchFrame = static_cast<long>(std::ceil(switchBlock * 884.0 / 44100.0 * FPS));
  for (long frame = 0; frame <= switchFrame + 2; ++frame) {
    clock.now = static_cast<double>(frame) / FPS;
    music.advanceTo(clock.now);
    sequencer.frameTick();
    if (frame < switchFrame) {
      ASSERT_EQ(sequencer.scenePosition(), 0) << "frame " << frame;
    }
  }
  EXPECT_EQ(sequencer.scenePosition(), 1);
  ASSERT_EQ(scenes[1]->frames.size(), 3u);
  const FrameInfo& first = scenes[1]->frames[0];
  EXPECT_EQ(first.sceneTime, 0.0f);
  EXPECT_EQ(first.order, 4);
  EXPECT_EQ(first.endOrder, 7);
  EXPECT_NEAR(first.frameTime, 1.0 / FPS, 1e-5);  // two float times near 26.6 s apart
  EXPECT_NEAR(scenes[1]->frames[1].sceneTime, 1.0 / FPS, 1e-5);
  EXPECT_NEAR(sequencer.sceneStartTime(), 26.64, 0.03);
  presenter.destroy();
}

TEST(Capture, TwoCapturesOfTheSameRangeAreIdentical) {
  auto first = scratch("first");
  auto second = scratch("second");
  ProgramOptions options;
  options.mode = ProgramOptions::Mode::Capture;
  options.fps = 5;
  options.fromSeconds = 1.6;
  options.toSeconds = 2.0;
  options.captureOutput = first.string();
  ASSERT_EQ(runCapture(options), 0);
  options.captureOutput = second.string();
  ASSERT_EQ(runCapture(options), 0);

  // Frames 8, 9 and 10 (1.6 s to 2.0 s at 5 fps) and the sound of those frames.
  for (const char* name : {"frame-000008.png", "frame-000009.png", "frame-000010.png", "audio.wav"}) {
    auto a = fileBytes(first / name);
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, fileBytes(second / name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(first / "frame-000007.png"));
  EXPECT_FALSE(std::filesystem::exists(first / "frame-000011.png"));
  // 0.6 s of 44.1 kHz stereo 16-bit after the 44-byte header.
  EXPECT_EQ(std::filesystem::file_size(first / "audio.wav"), 44u + 26460u * 4);
  std::filesystem::remove_all(first);
  std::filesystem::remove_all(second);
}

// A capture from --from runs the frames before it hidden: they draw nothing,
// yet its frames are bit for bit those of a capture that drew every frame
// from the start, in the echo scene (121 s) and in the greetings scene, which
// copies each frame's figure into a texture (150 s). The size has bars
// beside the picture. The summary counts written and skipped frames apart.
TEST(Capture, ASegmentFromLateInTheShowEqualsTheSameFramesOfAFullCapture) {
  auto full = scratch("from-start");
  ProgramOptions options;
  options.mode = ProgramOptions::Mode::Capture;
  options.width = 160;  // picture 132 x 99: bars of 14 columns either side and a row on top
  options.height = 100;
  options.sizeGiven = true;
  options.fps = 1;
  options.toSeconds = 151.0;
  options.captureOutput = full.string();
  ASSERT_EQ(runCapture(options), 0);

  struct Segment {
    double from, to;
    const char* counts;
    const char* sceneLine;
  };
  const Segment segments[] = {
      {121.0, 122.0, "2 frames written (", "EchoScene"},
      {150.0, 151.0, "2 frames written (", "GreetingsScene"},
  };
  for (const Segment& segment : segments) {
    auto late = scratch("late");
    options.fromSeconds = segment.from;
    options.toSeconds = segment.to;
    options.captureOutput = late.string();
    testing::internal::CaptureStderr();
    ASSERT_EQ(runCapture(options), 0);
    const std::string report = testing::internal::GetCapturedStderr();
    const long first = static_cast<long>(segment.from);
    for (long k = first; k <= static_cast<long>(segment.to); ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06ld.png", k);
      auto drawn = fileBytes(full / name);
      ASSERT_FALSE(drawn.empty()) << name;
      EXPECT_TRUE(fileBytes(late / name) == drawn) << name << " differs";
    }
    EXPECT_FALSE(std::filesystem::exists(late / "frame-000000.png"));
    EXPECT_NE(report.find(segment.counts), std::string::npos) << report;
    EXPECT_NE(report.find(std::to_string(first) + " skipped ("), std::string::npos) << report;
    // Progress lines with the time left, once a frame of each kind has been timed.
    const std::size_t left = report.rfind(" left)");
    ASSERT_NE(left, std::string::npos) << report;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(report[left - 1]))) << report;
    // Per scene: the written frames of the segment's scene apart from the skipped ones.
    const std::size_t line = report.find(segment.sceneLine);
    ASSERT_NE(line, std::string::npos) << report;
    const std::string sceneLine = report.substr(line, report.find('\n', line) - line);
    EXPECT_NE(sceneLine.find(" 2 written "), std::string::npos) << sceneLine;
    EXPECT_EQ(report.find("SwarmScene          0 written"), report.find("SwarmScene")) << report;
    std::filesystem::remove_all(late);
  }
  std::filesystem::remove_all(full);
}

TEST(Capture, UnusableOutputIsAClearErrorBeforeAnythingRuns) {
  auto file = scratch("plain-file");
  { std::ofstream(file) << "x"; }
  ProgramOptions options;
  options.mode = ProgramOptions::Mode::Capture;
  options.captureOutput = file.string();  // exists and is not a directory
  testing::internal::CaptureStderr();
  EXPECT_EQ(runCapture(options), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a directory"), std::string::npos);

  options.captureOutput = "/nonexistent-folder/show.mp4";
  testing::internal::CaptureStderr();
  EXPECT_EQ(runCapture(options), 1);
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(message.find("does not exist") != std::string::npos || message.find("ffmpeg") != std::string::npos)
      << message;
  std::filesystem::remove_all(file);
}

// A capture at another size than 640 x 480: frames of exactly that size, the
// 4:3 picture centred in them and black bars around it, here in the title
// scene, whose background is white.
TEST(Capture, FramesOfAnySizeHoldTheCentredPictureBetweenBlackBars) {
  auto folder = scratch("sized");
  ProgramOptions options;
  options.mode = ProgramOptions::Mode::Capture;
  options.width = 320;  // picture 264 x 198: bars of 28 and 28 columns, 1 and 1 rows
  options.height = 200;
  options.sizeGiven = true;
  options.fps = 2;
  options.fromSeconds = 28.0;
  options.toSeconds = 28.0;
  options.captureOutput = folder.string();
  ASSERT_EQ(runCapture(options), 0);
  platform::Image frame;
  std::string error;
  ASSERT_TRUE(platform::readPng((folder / "frame-000056.png").string(), frame, error)) << error;
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 200);
  long barPixels = 0;
  long litBarPixels = 0;
  long whitePicturePixels = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t* rgb = &frame.pixels[(static_cast<std::size_t>(y) * 320 + x) * 3];
      const bool inPicture = x >= 28 && x < 292 && y >= 1 && y < 199;
      if (!inPicture) {
        ++barPixels;
        litBarPixels += (rgb[0] | rgb[1] | rgb[2]) != 0;
      } else {
        whitePicturePixels += rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255;
      }
    }
  }
  EXPECT_EQ(barPixels, 320L * 200 - 264L * 198);
  EXPECT_EQ(litBarPixels, 0);
  EXPECT_GT(whitePicturePixels, 264L * 198 / 4) << "the title scene's white background";
  std::filesystem::remove_all(folder);
}

TEST(Capture, AVideoOfAnyEvenSizeIsH264In420) {
  if (!platform::programAvailable("ffmpeg") || !platform::programAvailable("ffprobe")) {
    GTEST_SKIP() << "no ffmpeg";
  }
  auto folder = scratch("video");
  std::filesystem::create_directories(folder);
  ProgramOptions options;
  options.mode = ProgramOptions::Mode::Capture;
  options.width = 320;
  options.height = 180;
  options.sizeGiven = true;
  options.fps = 10;
  options.toSeconds = 0.3;
  options.captureOutput = (folder / "show.mp4").string();
  ASSERT_EQ(runCapture(options), 0);
  // H.264 in 4:2:0, converted with the BT.709 matrix to limited range and
  // tagged so: matrix, primaries, transfer and range.
  EXPECT_EQ(commandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                          "stream=codec_name,width,height,pix_fmt,color_space,color_primaries,color_transfer,"
                          "color_range -of csv=p=0 '" +
                          options.captureOutput + "'"),
            "h264,320,180,yuv420p,tv,bt709,bt709,bt709\n");
  // Fast start: the index before the frames, so playing can begin before the whole file is there.
  const std::vector<std::string> boxes = topLevelBoxes(options.captureOutput);
  const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
  const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
  ASSERT_NE(moov, boxes.end());
  ASSERT_NE(mdat, boxes.end());
  EXPECT_LT(moov, mdat) << testing::PrintToString(boxes);
  std::filesystem::remove_all(folder);
}

// A decoded frame against the PNG of the same frame: 4:2:0 blurs colour
// edges, but the frame's mean colour stays. A matrix other than the tagged
// one (BT.601's, ffmpeg's default) shifts it towards green by about 4 here,
// in the fountain scene's red and orange sparks.
TEST(Capture, ADecodedVideoFrameKeepsThePngFramesColour) {
  if (!platform::programAvailable("ffmpeg")) GTEST_SKIP() << "no ffmpeg";
  auto folder = scratch("colour");
  std::filesystem::create_directories(folder);
  ProgramOptions options;
  options.mode = ProgramOptions::Mode::Capture;
  options.width = 160;
  options.height = 120;
  options.sizeGiven = true;
  options.fps = 1;
  options.fromSeconds = 97.0;
  options.toSeconds = 97.0;
  options.captureOutput = (folder / "frames").string();
  ASSERT_EQ(runCapture(options), 0);
  for (const char* video : {"show.mp4", "show.mkv"}) {
    options.captureOutput = (folder / video).string();
    ASSERT_EQ(runCapture(options), 0) << video;
  }

  platform::Image png;
  std::string error;
  ASSERT_TRUE(platform::readPng((folder / "frames" / "frame-000097.png").string(), png, error)) << error;
  for (const char* video : {"show.mp4", "show.mkv"}) {
    const std::string decoded =
        commandOutput("ffmpeg -v error -i '" + (folder / video).string() +
                      "' -vf scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int+bilinear"
                      " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(decoded.size(), png.pixels.size()) << video;
    std::array<double, 3> shift{};
    double absolute = 0.0;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      const int difference = static_cast<unsigned char>(decoded[i]) - png.pixels[i];
      shift[i % 3] += difference;
      absolute += std::abs(difference);
    }
    const double pixels = static_cast<double>(decoded.size() / 3);
    for (double& channel : shift) channel /= pixels;
    EXPECT_LT(std::abs(shift[1]), 1.0) << video << " green";
    EXPECT_LT(std::abs(shift[0]), 3.0) << video << " red";
    EXPECT_LT(std::abs(shift[2]), 3.0) << video << " blue";
    EXPECT_LT(absolute / static_cast<double>(decoded.size()), 8.0) << video;
  }
  std::filesystem::remove_all(folder);
}

TEST(Capture, BadSizesAreAClearErrorBeforeAnythingRuns) {
  struct Case {
    const char* output;
    int width, height;
    const char* reason;
  };
  auto folder = scratch("bad-size");
  std::filesystem::create_directories(folder);
  const Case cases[] = {
      {"show.mp4", 641, 480, "even width and height"},
      {"show.mkv", 640, 361, "even width and height"},
      {"frames", 20000, 15000, "20000x15000"},  // more than any window the system gives
  };
  for (const Case& c : cases) {
    ProgramOptions options;
    options.mode = ProgramOptions::Mode::Capture;
    options.width = c.width;
    options.height = c.height;
    options.sizeGiven = true;
    options.captureOutput = (folder / c.output).string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(runCapture(options), 1) << c.output;
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(message.find("capture:"), std::string::npos) << "nothing rendered: " << message;
    EXPECT_FALSE(std::filesystem::exists(folder / c.output)) << c.output;
  }
  std::filesystem::remove_all(folder);
}

// What the program checks once the window exists: the drawable within the
// GL's largest viewport and, for a capture, exactly the size asked for.
TEST(Capture, TheDrawableIsCheckedAgainstTheAskedSizeAndTheGlsLimits) {
  FramePresenter presenter;
  presenter.setOffscreen(true);
  if (presenter.create("test", 640, 480, 32, 16, ignoreEvents, false) != 0) GL_UNAVAILABLE("no GL context");
  EXPECT_EQ(drawableProblem(640, 480, true), "");
  EXPECT_NE(drawableProblem(800, 600, true).find("the system gave 640x480"), std::string::npos);
  EXPECT_EQ(drawableProblem(800, 600, false), "") << "a live window may get less than it asked for";
  GLint largest[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
  currentPicture().surfaceWidth = largest[0] + 1;  // as if the system had given more than the GL draws
  EXPECT_NE(drawableProblem(largest[0] + 1, 480, false).find("draws at most"), std::string::npos);
  presenter.destroy();
}
