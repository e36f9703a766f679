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

// Reports whatever position the test sets and counts stop calls, so the tests can see how often
// the sequencer stops the music.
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

// The time is exactly what the test sets, so every tick's time is known.
class ScriptedClock : public ShowClock {
 public:
  double now = 0.0;
  void restart(double offsetSeconds) override { now = offsetSeconds; }
  double elapsed() override { return now; }
};

// Keeps a copy of every FrameInfo it is given and counts its shutdowns.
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
  // Fills every scene slot with a recording scene named "Scene", so timeline lines read "scene N
  // Scene at ...". The timeline callback collects those lines for the tests.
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

  // Sets the clock and the song position before a single frameTick, so that tick sees exactly
  // these values.
  void tickAt(double seconds, int order, int row) {
    clock.now = seconds;
    music.currentOrder = order;
    music.currentRow = row;
    sequencer->frameTick();
  }
  // A fresh sequencer, scenes and song, for the next case of a table.
  void startAgain() {
    TearDown();
    scenes.clear();
    lines.clear();
    music = ScriptedMusic{};
    SetUp();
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
  // The first tick draws scene 0, whose frames report endOrder 4.
  EXPECT_FLOAT_EQ(scene(0).frames[0].sceneTime, 20.0f);

  tickAt(26.65, 4, 0);
  EXPECT_EQ(sequencer->scenePosition(), 1);
  ASSERT_EQ(scene(1).frames.size(), 1u);
  EXPECT_EQ(scene(1).frames[0].sceneTime, 0.0f);
  EXPECT_EQ(scene(1).frames[0].endOrder, 7);
  EXPECT_EQ(scene(1).frames[0].order, 4);
  // On the switch tick, sceneTime restarts at 0 while frameTime still spans the previous tick:
  // 26.65 - 20 = 6.65.
  EXPECT_FLOAT_EQ(scene(1).frames[0].frameTime, 26.65f - 20.0f);
}

TEST_F(FrameTick, NormalPlayMovesOneSceneAtATimeWithOneLineEach) {
  // Every order of the song, several frames each: one switch per table entry, at its first frame.
  double t = 0.0;
  // Four rows per order, one tick every 0.5 s.
  for (int order = 0; order <= 26; ++order)
    for (int row = 0; row < 128; row += 40) tickAt(t += 0.5, order, row);
  EXPECT_EQ(sequencer->scenePosition(), 9);
  // Ten lines: one for scene 0 on the first tick, then one for each of the nine switch orders.
  ASSERT_EQ(lines.size(), 10u);
  const int orders[] = {4, 7, 10, 11, 14, 16, 20, 22, 26};
  for (int i = 0; i < 9; ++i) {
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(lines[i + 1].rfind("scene " + std::to_string(i + 1) + " Scene at ", 0), 0u) << lines[i + 1];
    EXPECT_NE(lines[i + 1].find(" order " + std::to_string(orders[i]) + " row 0"), std::string::npos) << lines[i + 1];
  }
  for (int i = 1; i < Sequencer::SCENE_COUNT; ++i) EXPECT_EQ(scene(i).frames.front().sceneTime, 0.0f) << i;
  EXPECT_TRUE(sequencer->musicPlaying);
}

TEST_F(FrameTick, AJumpOverSwitchesLandsOnTheSceneOfTheOrderHeard) {
  struct Jump {
    int fromOrder, toOrder, toRow, scene;
  };
  // Over one switch, over several, onto a switch order, into the middle of an order, onto the last scene.
  const Jump jumps[] = {{3, 5, 0, 1}, {0, 12, 64, 4}, {2, 16, 0, 6}, {6, 10, 127, 3}, {1, 26, 5, 9}, {21, 26, 0, 9}};
  for (const Jump& jump : jumps) {
    SCOPED_TRACE(std::to_string(jump.fromOrder) + " to " + std::to_string(jump.toOrder));
    // Ticks at order 0 and then at fromOrder to set the starting scene before the jump.
    tickAt(1.0, 0, 0);
    tickAt(2.0, jump.fromOrder, 0);
    const int before = sequencer->scenePosition();
    EXPECT_EQ(before, Sequencer::sceneOfOrder(jump.fromOrder));
    const std::size_t linesBefore = lines.size();
    tickAt(20.0, jump.toOrder, jump.toRow);
    EXPECT_EQ(sequencer->scenePosition(), jump.scene);
    // One line, for the scene landed on; the scenes passed over draw nothing.
    ASSERT_EQ(lines.size(), linesBefore + 1);
    EXPECT_EQ(lines.back(), "scene " + std::to_string(jump.scene) + " Scene at 20.000 order " +
                                std::to_string(jump.toOrder) + " row " + std::to_string(jump.toRow));
    for (int i = before + 1; i < jump.scene; ++i) EXPECT_TRUE(scene(i).frames.empty()) << i;
    ASSERT_EQ(scene(jump.scene).frames.size(), 1u);
    EXPECT_EQ(scene(jump.scene).frames[0].sceneTime, 0.0f);
    // The landed scene's endOrder comes from SCENE_SWITCH_ORDERS. Together with the last-scene
    // test, this implies entry 9 is 0.
    EXPECT_EQ(scene(jump.scene).frames[0].endOrder, Sequencer::SCENE_SWITCH_ORDERS[jump.scene]);
    EXPECT_TRUE(sequencer->musicPlaying);
    startAgain();
  }
}

TEST_F(FrameTick, AJumpPastTheStopStopsTheMusicAndTheShowEndsEightSecondsLater) {
  struct Case {
    int order, row;
  };
  // Past row 60 of order 27, past order 27 altogether, and round to the song's start again.
  const Case cases[] = {{27, 100}, {28, 3}, {2, 0}};
  for (const Case& heard : cases) {
    SCOPED_TRACE(std::to_string(heard.order) + " row " + std::to_string(heard.row));
    tickAt(1.0, 0, 0);
    tickAt(2.0, 4, 0);
    tickAt(3.0, 20, 0);
    ASSERT_EQ(sequencer->scenePosition(), 7);
    tickAt(100.0, heard.order, heard.row);
    EXPECT_EQ(sequencer->scenePosition(), 9);
    EXPECT_FALSE(sequencer->musicPlaying);
    EXPECT_EQ(music.stops, 1);
    ASSERT_GE(lines.size(), 2u);
    const std::string where = " order " + std::to_string(heard.order) + " row " + std::to_string(heard.row);
    // The line for the scene switch comes before the stop line from the same tick.
    EXPECT_EQ(lines[lines.size() - 2], "scene 9 Scene at 100.000" + where);
    EXPECT_EQ(lines.back(), "stop at 100.000" + where);
    EXPECT_FALSE(sequencer->quitRequested);
    // The stopped music keeps reporting the last position heard.
    tickAt(108.0, heard.order, heard.row);
    EXPECT_FALSE(sequencer->quitRequested);
    // The quit comes more than 8 s after the switch at 100: 108.0 is not enough, but 108.01 is.
    tickAt(108.01, heard.order, heard.row);
    EXPECT_TRUE(sequencer->quitRequested);
    EXPECT_EQ(lines.back(), "quit at 108.010");
    EXPECT_EQ(music.stops, 1);
    startAgain();
  }
}

TEST_F(FrameTick, SceneOfOrderFollowsTheTable) {
  const std::pair<int, int> cases[] = {{0, 0},  {3, 0},  {4, 1},  {6, 1},  {7, 2},  {10, 3}, {11, 4}, {13, 4},
                                       {14, 5}, {16, 6}, {20, 7}, {22, 8}, {25, 8}, {26, 9}, {255, 9}};
  // Order 255, far past the table, still maps to scene 9.
  for (auto [order, scenePosition] : cases) EXPECT_EQ(Sequencer::sceneOfOrder(order), scenePosition) << order;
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
  // The last switch is at 173.19 s.
  tickAt(173.19, 26, 0);
  for (int i = 0; i < 8; ++i) tickAt(174.0 + i, 26, 100);
  EXPECT_EQ(sequencer->scenePosition(), 9);
  tickAt(182.9, 27, 59);
  EXPECT_TRUE(sequencer->musicPlaying);
  EXPECT_EQ(music.stops, 0);

  // Row 60 of order 27 is the stop point; row 59 did not stop the music.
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
  // The stop comes at 10, only 1 s after the switch.
  for (int order : orders) tickAt(t += 1.0, order, 0);  // last switch at t = 9
  tickAt(10.0, 27, 60);
  EXPECT_FALSE(sequencer->musicPlaying);
  EXPECT_FALSE(sequencer->quitRequested);
  tickAt(17.0, 27, 60);
  EXPECT_FALSE(sequencer->quitRequested);
  // The quit is timed from the last switch, not from the stop. 17.0 - 9 = 8 does not quit, but
  // 17.01 does.
  tickAt(17.01, 27, 60);
  EXPECT_TRUE(sequencer->quitRequested);
  EXPECT_EQ(music.stops, 1);  // stopped once, although order 27 row 60 stays reported
}

TEST_F(FrameTick, ARowSteppedOverStillStopsTheMusic) {
  tickAt(182.9, 27, 58);
  // Row 60 is never reported, yet row 62 stops the music, so any row past the stop point counts.
  tickAt(183.1, 27, 62);
  EXPECT_FALSE(sequencer->musicPlaying);
}

TEST_F(FrameTick, TimelineNamesEverySwitch) {
  tickAt(0.0, 0, 0);
  tickAt(26.645, 4, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "scene 0 Scene at 0.000 order 0 row 0");
  // Times are printed with three decimals.
  EXPECT_EQ(lines[1], "scene 1 Scene at 26.645 order 4 row 0");
}

// shutDown reaches every scene exactly once and stops the music once.
TEST_F(FrameTick, ShutDownCallsEverySceneAndStopsPlayingMusic) {
  sequencer->shutDown();
  for (int i = 0; i < Sequencer::SCENE_COUNT; ++i) EXPECT_EQ(scene(i).shutdowns, 1);
  EXPECT_EQ(music.stops, 1);
}
