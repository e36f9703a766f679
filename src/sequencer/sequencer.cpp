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
    : sceneTable(scenes), sceneClassNames(classNames), music(musicSource), clock(showClock),
      presenter(framePresenter) {}

void Sequencer::report(const std::string& line) const {
  if (timeline) timeline(line);
}

int Sequencer::frameTick() {
  currentTime = static_cast<float>(clock.elapsed());

  int order = music.order();
  if (firstTick) {
    firstTick = false;
    report("scene 0 " + std::string(sceneClassNames[0]) + " at " + formatSeconds(currentTime) + " order " +
           std::to_string(order) + " row " + std::to_string(music.row()));
  }
  // The table's trailing 0 must never move the show past its last scene (a
  // song that ran on and wrapped to order 0 would otherwise index past it).
  if (scenePos < SCENE_COUNT - 1 && order == SCENE_SWITCH_ORDERS[scenePos]) {
    ++scenePos;
    sceneStart = currentTime;
    report("scene " + std::to_string(scenePos) + " " + sceneClassNames[scenePos] + " at " +
           formatSeconds(currentTime) + " order " + std::to_string(order) + " row " + std::to_string(music.row()));
  }

  // A frame slower than one row could step over row 60; stopping at the first
  // row at or past it keeps the song from running on past the show's end.
  if (musicPlaying && music.order() == STOP_ORDER) {
    int row = music.row();
    if (row >= STOP_ROW) {
      music.stop();
      musicPlaying = false;
      report("stop at " + formatSeconds(currentTime) + " order " + std::to_string(STOP_ORDER) + " row " +
             std::to_string(row));
    }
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
