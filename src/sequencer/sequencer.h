// The spine of the show: one frame tick reads the clock and the song
// position, switches to the scene that a fixed table gives the order heard
// (the next one in normal play, further when the song leapt ahead), stops the
// music at order 27 row 60 (or the first position heard past it) and ends the
// show 8 s after the last switch once the music is stopped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "music/music_source.h"
#include "sequencer/scene.h"

class FramePresenter;
class ShowClock;

class Sequencer {
 public:
  static constexpr int SCENE_COUNT = 10;
  // Entry i is the song order that ends scene i; the trailing 0 is the last scene's endOrder.
  static constexpr std::array<std::uint16_t, SCENE_COUNT> SCENE_SWITCH_ORDERS = {4, 7, 10, 11, 14, 16, 20, 22, 26, 0};
  static constexpr int STOP_ORDER = 27;
  static constexpr int STOP_ROW = 60;
  static constexpr double QUIT_DELAY_SECONDS = 8.0;

  using SceneTable = std::array<Scene*, SCENE_COUNT>;
  using ClassNames = std::array<const char*, SCENE_COUNT>;

  Sequencer(const SceneTable& scenes, const ClassNames& classNames, MusicSource& music, ShowClock& clock,
            FramePresenter& presenter);

  // Runs one frame: position, switch, stop, end rule, render, present.
  // Returns the presenter's result.
  int frameTick();
  // Every scene's shutdown in play order, then the music stop if still playing.
  void shutDown();

  // Receives one line per scene switch (position 0 at the first tick), the stop and the quit.
  std::function<void(const std::string&)> timeline;

  bool quitRequested = false;
  bool musicPlaying = true;

  int scenePosition() const { return scenePos; }
  // The scene that plays while the song is at that order: 0 before the
  // first table entry, the last scene from the last entry on.
  static int sceneOfOrder(int order);
  float sceneStartTime() const { return sceneStart; }

 private:
  void report(const std::string& line) const;

  SceneTable sceneTable;
  ClassNames sceneClassNames;
  MusicSource& music;
  ShowClock& clock;
  FramePresenter& presenter;

  std::uint16_t scenePos = 0;
  float currentTime = 0.0f;  // clock at the start of this tick
  float sceneStart = 0.0f;   // currentTime of the tick that made the scene current
  float lastFrame = 0.0f;    // second clock reading of the previous tick
  bool firstTick = true;
  int highestOrder = 0;  // the furthest order heard so far
};
