#include "sequencer/sequencer.h"

#include <cstdio>

#include "shell/frame_presenter.h"
#include "shell/perf_timer.h"

namespace {

std::string formatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

}  // namespace

Sequencer::Sequencer(const SceneTable& scenes, const ClassNames& classNames, MusicSource& musicSource,
                     ShowClock& showClock, FramePresenter& framePresenter)
    : sceneTable(scenes),
      sceneClassNames(classNames),
      music(musicSource),
      clock(showClock),
      presenter(framePresenter) {}

int Sequencer::sceneOfOrder(int order) {
  // The table rises; its trailing 0 is no switch (the last scene runs to the end).
  int scene = 0;
  while (scene < SCENE_COUNT - 1 && order >= SCENE_SWITCH_ORDERS[scene]) ++scene;
  return scene;
}

void Sequencer::report(const std::string& line) const {
  if (timeline) timeline(line);
}

int Sequencer::frameTick() {
  currentTime = static_cast<float>(clock.elapsed());

  // One reading of the position for the switch and the stop, so both judge the
  // same moment (a live player's moves on meanwhile); the frame record below
  // takes the position as it is when the scene is drawn.
  const int order = music.order();
  const int row = music.row();
  if (firstTick) {
    firstTick = false;
    report("scene 0 " + std::string(sceneClassNames[0]) + " at " + formatSeconds(currentTime) + " order " +
           std::to_string(order) + " row " + std::to_string(row));
  }
  // The song heard can leap over switches (a frame late by seconds: a hidden
  // page, a stalled machine): the show then moves straight to the scene that
  // the order heard belongs to, with one line for the scene it lands on,
  // since the scenes passed over were never shown. A song that ran on past
  // its end and came round to an earlier order counts as past the stop.
  const bool wrapped = musicPlaying && order < highestOrder;
  if (order > highestOrder) highestOrder = order;
  const int heardScene = wrapped ? SCENE_COUNT - 1 : sceneOfOrder(order);
  if (heardScene > scenePos) {
    scenePos = static_cast<std::uint16_t>(heardScene);
    sceneStart = currentTime;
    report("scene " + std::to_string(scenePos) + " " + sceneClassNames[scenePos] + " at " + formatSeconds(currentTime) +
           " order " + std::to_string(order) + " row " + std::to_string(row));
  }

  // A frame slower than one row (or than a whole order) steps over row 60;
  // stopping at the first position at or past it keeps the song from running
  // on past the show's end.
  if (musicPlaying && (wrapped || order > STOP_ORDER || (order == STOP_ORDER && row >= STOP_ROW))) {
    music.stop();
    musicPlaying = false;
    report("stop at " + formatSeconds(currentTime) + " order " + std::to_string(order) + " row " + std::to_string(row));
  }

  if (!musicPlaying && !quitRequested &&
      static_cast<double>(currentTime) - static_cast<double>(sceneStart) > QUIT_DELAY_SECONDS) {
    quitRequested = true;
    report("quit at " + formatSeconds(currentTime));
  }

  FrameInfo info;
  info.sceneTime = static_cast<float>(static_cast<double>(currentTime) - sceneStart);
  info.order = music.order();
  info.row = music.row();
  info.frameTime = static_cast<float>(static_cast<double>(currentTime) - lastFrame);
  info.endOrder = SCENE_SWITCH_ORDERS[scenePos];

  lastFrame = static_cast<float>(clock.elapsed());
  sceneTable[scenePos]->render(info);
  return presenter.present();
}

void Sequencer::shutDown() {
  for (Scene* scene : sceneTable) scene->shutdown();
  if (musicPlaying) music.stop();
}
