// The frame tick against a scripted song position and clock, with a real
// off-screen presenter.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gl_test_context.h"
#include "sequencer/sequencer.h"
#include "shell/frame_presenter.h"
#include "shell/perf_timer.h"

namespace {

class ScriptedMusic : public MusicSource {
 public:
  int currentOrder = 0;
  int currentRow = 0;
  int stops = 0;
  bool init() override { return true; }
  bool load(const char*) override { return true; }
  void play() override {}
  void stop() override { ++stops; }
  int order() override { return currentOrder; }
  int row() override { return currentRow; }
};

class ScriptedClock : public ShowClock {
 public:
  double now = 0.0;
  void restart(double offsetSeconds) override { now = offsetSeconds; }
  double elapsed() override { return now; }
};

class RecordingScene : public Scene {
 public:
  std::vector<FrameInfo> frames;
  int shutdowns = 0;
  int init() override { return doNothing(); }
  int render(const FrameInfo& info) override {
    frames.push_back(info);
    return 0;
  }
  int shutdown() override {
    ++shutdowns;
    return 0;
  }
};

int ignoreEvents(GlWindow&, const platform::Event&) { return 0; }

class FrameTick : public ::testing::Test {
 protected:
  void SetUp() override {
    presenter.setOffscreen(true);
    if (presenter.create("test", 640, 480, 32, 16, ignoreEvents, false) != 0) GL_UNAVAILABLE("no GL context");
    Sequencer::SceneTable table;
    Sequencer::ClassNames names;
    for (int i = 0; i < Sequencer::SCENE_COUNT; ++i) {
      scenes.push_back(std::make_unique<RecordingScene>());
      table[i] = scenes.back().get();
      names[i] = "Scene";
    }
    sequencer = std::make_unique<Sequencer>(table, names, music, clock, presenter);
    sequencer->timeline = [this](const std::string& line) { lines.push_back(line); };
  }
  void TearDown() override { presenter.destroy(); }

  void tickAt(double seconds, int order, int row) {
    clock.now = seconds;
    music.currentOrder = order;
    music.currentRow = row;
    sequencer->frameTick();
  }
  RecordingScene& scene(int position) { return *scenes[position]; }

  FramePresenter presenter;
  ScriptedMusic music;
  ScriptedClock clock;
  std::vector<std::unique_ptr<RecordingScene>> scenes;
  std::unique_ptr<Sequencer> sequencer;
  std::vector<std::string> lines;
};

}  // namespace

TEST_F(FrameTick, SwitchesOnTheFirstTickThatSeesTheNextOrder) {
  tickAt(20.0, 3, 100);
  ASSERT_EQ(scene(0).frames.size(), 1u);
  EXPECT_EQ(scene(0).frames[0].endOrder, 4);
  EXPECT_FLOAT_EQ(scene(0).frames[0].sceneTime, 20.0f);

  tickAt(26.65, 4, 0);
  EXPECT_EQ(sequencer->scenePosition(), 1);
  ASSERT_EQ(scene(1).frames.size(), 1u);
  EXPECT_EQ(scene(1).frames[0].sceneTime, 0.0f);
  EXPECT_EQ(scene(1).frames[0].endOrder, 7);
  EXPECT_EQ(scene(1).frames[0].order, 4);
  EXPECT_FLOAT_EQ(scene(1).frames[0].frameTime, 26.65f - 20.0f);
}

TEST_F(FrameTick, AtMostOneSwitchPerTick) {
  // Order 7 ends scene 1, but scene 0 must first be left at order 4.
  tickAt(1.0, 7, 0);
  EXPECT_EQ(sequencer->scenePosition(), 0);
  tickAt(2.0, 4, 0);
  tickAt(3.0, 7, 0);
  EXPECT_EQ(sequencer->scenePosition(), 2);
}

TEST_F(FrameTick, LastSceneHasEndOrderZeroAndNeverPassesTheTable) {
  const int orders[] = {4, 7, 10, 11, 14, 16, 20, 22, 26};
  double t = 1.0;
  for (int order : orders) tickAt(t += 1.0, order, 0);
  EXPECT_EQ(sequencer->scenePosition(), 9);
  // A song that ran on and wrapped to order 0 keeps the last scene.
  tickAt(t += 1.0, 0, 0);
  EXPECT_EQ(sequencer->scenePosition(), 9);
  EXPECT_EQ(scene(9).frames.back().endOrder, 0);
}

TEST_F(FrameTick, StopsAtOrder27Row60AndQuitsEightSecondsAfterTheLastSwitch) {
  const int orders[] = {4, 7, 10, 11, 14, 16, 20, 22};
  double t = 0.0;
  for (int order : orders) tickAt(t += 10.0, order, 0);
  tickAt(173.19, 26, 0);
  for (int i = 0; i < 8; ++i) tickAt(174.0 + i, 26, 100);
  EXPECT_EQ(sequencer->scenePosition(), 9);
  tickAt(182.9, 27, 59);
  EXPECT_TRUE(sequencer->musicPlaying);
  EXPECT_EQ(music.stops, 0);

  tickAt(182.98, 27, 60);
  EXPECT_FALSE(sequencer->musicPlaying);
  EXPECT_EQ(music.stops, 1);
  // 9.79 s after the switch: the quit comes in the same tick, and the frame is still drawn.
  EXPECT_TRUE(sequencer->quitRequested);
  EXPECT_EQ(scene(9).frames.back().row, 60);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "stop at 182.980 order 27 row 60");
  EXPECT_EQ(lines.back(), "quit at 182.980");
}

TEST_F(FrameTick, QuitWaitsForEightSecondsWhenTheStopComesEarly) {
  const int orders[] = {4, 7, 10, 11, 14, 16, 20, 22, 26};
  double t = 0.0;
  for (int order : orders) tickAt(t += 1.0, order, 0);  // last switch at t = 9
  tickAt(10.0, 27, 60);
  EXPECT_FALSE(sequencer->musicPlaying);
  EXPECT_FALSE(sequencer->quitRequested);
  tickAt(17.0, 27, 60);
  EXPECT_FALSE(sequencer->quitRequested);
  tickAt(17.01, 27, 60);
  EXPECT_TRUE(sequencer->quitRequested);
  EXPECT_EQ(music.stops, 1);  // stopped once, although order 27 row 60 stays reported
}

TEST_F(FrameTick, ARowSteppedOverStillStopsTheMusic) {
  tickAt(182.9, 27, 58);
  tickAt(183.1, 27, 62);
  EXPECT_FALSE(sequencer->musicPlaying);
}

TEST_F(FrameTick, TimelineNamesEverySwitch) {
  tickAt(0.0, 0, 0);
  tickAt(26.645, 4, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "scene 0 Scene at 0.000 order 0 row 0");
  EXPECT_EQ(lines[1], "scene 1 Scene at 26.645 order 4 row 0");
}

TEST_F(FrameTick, ShutDownCallsEverySceneAndStopsPlayingMusic) {
  sequencer->shutDown();
  for (int i = 0; i < Sequencer::SCENE_COUNT; ++i) EXPECT_EQ(scene(i).shutdowns, 1);
  EXPECT_EQ(music.stops, 1);
}
