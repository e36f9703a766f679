// The offline capture: the song position per frame follows the block rule,
// scene switches land on the right frame, and captures repeat exactly.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "music/block_renderer.h"
#include "music/xm_song.h"
#include "platform/resources.h"
#include "sequencer/capture.h"
#include "sequencer/offline_music.h"
#include "sequencer/sequencer.h"
#include "shell/frame_presenter.h"

namespace {

// Frame rate that turns frame numbers into seconds in the timing tests.
constexpr int FPS = 60;

// The song's position at the end of every 884-frame block, rendered independently.
std::vector<SongPosition> blockEndPositions(int blocks) {
  // Renders the song from its start in blocks of 884 stereo frames at 44100 Hz and keeps the
  // position renderBlock returns for each; if the module fails to load, the empty result makes the
  // callers' bounds assertion fail.
  auto song = loadSong(platform::findResource("MODULE"));
  std::vector<SongPosition> positions;
  if (!song) return positions;
  BlockRenderer renderer(*song, 44100);
  renderer.reset();
  // 884 frames times two interleaved channels.
  std::vector<std::int16_t> block(884 * 2);
  for (int i = 0; i < blocks; ++i) positions.push_back(renderer.renderBlock(block.data(), 884));
  return positions;
}

// Keeps every FrameInfo it is given, so the test can check what the sequencer passed on each
// frame.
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

// The whole file as bytes; the capture test treats an empty result as a missing or empty output.
std::vector<char> fileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::filesystem::path scratch(const std::string& name) {
  // The process id keeps concurrent runs apart, and removing any leftover makes each run start
  // without old frames.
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
  // Integer arithmetic: 2000 * 884 / 44100 is 40, giving frames 0 to 2399 in steps of 7, all
  // inside the 2000 rendered blocks.
  for (int frame = 0; frame < 2000 * 884 / 44100 * FPS; frame += 7) {
    double t = static_cast<double>(frame) / FPS;
    music.advanceTo(t);
    // The block being heard at time t: frame 7 is 0.1167 s, or 5145 samples, which is block 5, so
    // the expected position is the one at the end of block 5.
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
  // 10 s at 44100 Hz with two channels: stop keeps exactly the samples rendered up to then.
  EXPECT_EQ(music.samples().size(), 441000u * 2);
  // After stop, advancing neither moves the position nor adds samples.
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
  // Skips rather than fails where no offscreen GL context can be made.
  if (presenter.create("test", 640, 480, 32, 16, ignoreEvents, false) != 0) GTEST_SKIP() << "no GL context";
  FrameClock clock;
  OfflineMusic music;
  ASSERT_TRUE(music.load("MODULE"));
  std::vector<std::unique_ptr<RecordingScene>> scenes;
  Sequencer::SceneTable table;
  Sequencer::ClassNames names;
  // Every scene slot gets a recorder, so the test can see which scene received frames.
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
  // 1329 * 884 / 44100 is 26.640 s, which is frame 1598.4 at 60 fps, rounded up to 1599: the first
  // frame whose block index reaches 1329.
  const long switchFrame = static_cast<long>(std::ceil(switchBlock * 884.0 / 44100.0 * FPS));
  // Runs two frames past the switch, so scene 1 receives frames 1599, 1600 and 1601.
  for (long frame = 0; frame <= switchFrame + 2; ++frame) {
    // The test drives the clock directly and advances the music to the same time before each tick.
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
  // Frame 1599 is at 26.65 s, within 0.03 of the block boundary.
  EXPECT_NEAR(sequencer.sceneStartTime(), 26.64, 0.03);
  presenter.destroy();
}

TEST(Capture, TwoCapturesOfTheSameRangeAreIdentical) {
  auto first = scratch("first");
  auto second = scratch("second");
  ProgramOptions options;
  options.mode = ProgramOptions::Mode::Capture;
  options.fps = 5;
  // At 5 fps, 1.6 s to 2.0 s covers frames 8 to 10 inclusive.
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

TEST(Capture, UnusableOutputIsAClearErrorBeforeAnythingRuns) {
  auto file = scratch("plain-file");
  { std::ofstream(file) << "x"; }
  ProgramOptions options;
  options.mode = ProgramOptions::Mode::Capture;
  options.captureOutput = file.string();  // exists and is not a directory
  testing::internal::CaptureStderr();
  EXPECT_EQ(runCapture(options), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a directory"), std::string::npos);

  // A video path in a missing folder: either the missing folder or the encoder tool may be
  // reported first, so both messages are accepted.
  options.captureOutput = "/nonexistent-folder/show.mp4";
  testing::internal::CaptureStderr();
  EXPECT_EQ(runCapture(options), 1);
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(message.find("does not exist") != std::string::npos || message.find("ffmpeg") != std::string::npos)
      << message;
  std::filesystem::remove_all(file);
}
