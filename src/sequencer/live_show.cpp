/*
 * Runs the show on screen. It takes full screen from the options or asks the user, opens the
 * window, starts the program, then loops until a quit is requested. Each pass handles one pending
 * event, and the sequencer is ticked only when no event is waiting. A file-level pointer to the
 * running sequencer lets the window procedure set quitRequested on Escape; it is set once the
 * Program exists and cleared on every return path.
 */
#include "sequencer/live_show.h"

#include <cstdio>
#include <string>

#include "music/player/music_player.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/window.h"
#include "sequencer/program.h"

namespace {

// The sequencer's view of the sound-card player.
class LiveMusic : public MusicSource {
 public:
  bool init() override { return player.init(); }
  bool load(const char* name) override { return player.load(name); }
  void play() override { player.play(); }
  void stop() override { player.stop(); }
  int order() override { return player.order(); }
  int row() override { return player.row(); }

 private:
  MusicPlayer player;
};

// Holds a value only while runLiveShow is running; windowProc checks it for null.
Sequencer* runningSequencer = nullptr;

// Escape ends the show; closing the window posts the quit message with exit value 0.
int windowProc(GlWindow&, const platform::Event& event) {
  switch (event.type) {
    case platform::EventType::Close:
      // The quit message ends the loop in runLiveShow, which returns its exit value as the process
      // exit code.
      platform::postQuit(0);
      return 0;
    case platform::EventType::KeyDown:
      if (event.key == platform::KEY_ESCAPE && runningSequencer) runningSequencer->quitRequested = true;
      return 0;
    default:
      return 0;
  }
}

}  // namespace

int runLiveShow(const ProgramOptions& options) {
  bool fullScreen = true;
  if (options.fullScreen) {
    fullScreen = *options.fullScreen;
  } else {
    // Any answer other than No means full screen.
    fullScreen = platform::askYesNo("Tot Ecranul", "Tot Ecranul") != platform::Answer::No;
  }

  LiveMusic music;
  PerfTimer timer;
  Program program(music, timer);
  runningSequencer = &program.sequencer;

  // --size and --desktop keep the picture 4:3 with bars; the show as composed
  // lets it fill the window.
  program.presenter.setKeepDesktopMode(options.desktop);
  program.presenter.setKeepPictureShape(options.sizeGiven || options.desktop);
  // Without a context nothing can be drawn: end here instead of running start-up blind.
  if (program.presenter.create(WINDOW_CAPTION, options.width, options.height, 32, 16, windowProc, fullScreen) != 0) {
    std::string message = std::string("Cannot open the OpenGL window: ") + platform::lastError();
    platform::showError(message.c_str(), "Error");
    runningSequencer = nullptr;
    return 1;
  }
  if (std::string problem = drawableProblem(options.width, options.height, false); !problem.empty()) {
    program.presenter.destroy();
    platform::showError(("Cannot show the picture: " + problem).c_str(), "Error");
    runningSequencer = nullptr;
    return 1;
  }
  if (options.timeline) {
    program.sequencer.timeline = [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    };
  }

  // A failed start-up sets quitRequested, so the loop never runs and the exit code stays 1.
  int exitCode = program.startUp() ? 0 : 1;
  while (!program.sequencer.quitRequested) {
    platform::Event event;
    if (platform::pollEvent(event)) {
      if (event.type == platform::EventType::Quit) {
        program.sequencer.quitRequested = true;
        exitCode = event.exitValue;
        break;
      }
      // Events other than Quit go to the presenter, which can reach windowProc and so Escape.
      program.presenter.dispatch(event);
    } else {
      program.sequencer.frameTick();
    }
  }

  program.sequencer.shutDown();
  program.presenter.destroy();
  runningSequencer = nullptr;
  return exitCode;
}
