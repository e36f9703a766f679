#include "program/live_show.h"

#include <cstdio>
#include <memory>
#include <string>

#include "music/player/music_player.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/main_loop.h"
#include "platform/window.h"
#include "program/program.h"

namespace {

void printLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The live show as turns of the main loop: the loading steps one per turn,
// then (once sound may start) the rest of start-up, then per turn the
// waiting messages and one frame tick. Run back to back on a desktop these
// turns are the loop as it always was: no message is taken during start-up,
// and the messages that wait are handled before each tick.
class LiveShow {
 public:
  explicit LiveShow(const ProgramOptions& programOptions) : options(programOptions), program(music, timer) {}

  // The question, the window and its checks; false (with exitCode set) when
  // the show cannot start.
  bool open() {
    bool fullScreen = true;
    if (options.fullScreen) {
      fullScreen = *options.fullScreen;
    } else {
      fullScreen = platform::askYesNo("Tot Ecranul", "Tot Ecranul") != platform::Answer::No;
    }
    // --size and --desktop keep the picture 4:3 with bars; the show as composed
    // lets it fill the window.
    program.presenter.setKeepDesktopMode(options.desktop);
    program.presenter.setKeepPictureShape(options.sizeGiven || options.desktop);
    // Without a context nothing can be drawn: end here instead of running start-up blind.
    auto procedure = [this](GlWindow&, const platform::Event& event) { return handleEvent(event); };
    if (program.presenter.create(WINDOW_CAPTION, options.width, options.height, 32, 16, procedure, fullScreen) != 0) {
      std::string message = std::string("Cannot open the OpenGL window: ") + platform::lastError();
      platform::showError(message.c_str(), "Error");
      exitCode = 1;
      return false;
    }
    if (std::string problem = drawableProblem(options.width, options.height, false); !problem.empty()) {
      program.presenter.destroy();
      platform::showError(("Cannot show the picture: " + problem).c_str(), "Error");
      exitCode = 1;
      return false;
    }
    if (options.timeline) program.sequencer.timeline = printLine;
    exitCode = program.beginStartUp() ? 0 : 1;
    phase = program.sequencer.quitRequested ? Phase::Playing : Phase::Loading;
    return true;
  }

  // One turn of the loop; false once the show is over.
  bool turn() {
    if (phase == Phase::Loading) {
      // A frame begins only for a loading screen to draw on it: a page shows
      // its canvas after every turn, and a cleared one would replace the last
      // loading screen while the show waits for its start.
      if (!program.loadingDone()) {
        program.presenter.beginFrame();
        program.loadingStep();
        return true;
      }
      if (options.digest) printLine(program.contentDigest());
      phase = Phase::Starting;
    }
    if (phase == Phase::Starting) {
      // The last loading screen stays until sound may start.
      if (!platform::soundMayStart()) return true;
      program.finishStartUp();
      phase = platform::clockWaitsForSound() ? Phase::AwaitingSound : Phase::Playing;
    }
    if (phase == Phase::AwaitingSound) {
      // The last loading screen stays until the music is heard (or, should
      // the sound never come, for SOUND_PATIENCE seconds); the clock then
      // starts again at 0, so that the first scene keeps time with the song.
      if (!music.heard() && timer.elapsed() < SOUND_PATIENCE) return true;
      timer.restart(0.0);
      phase = Phase::Playing;
    }
    if (program.sequencer.quitRequested) return false;
    platform::Event event;
    while (platform::pollEvent(event)) {
      if (event.type == platform::EventType::Quit) {
        program.sequencer.quitRequested = true;
        exitCode = event.exitValue;
        return false;
      }
      program.presenter.dispatch(event);
      if (program.sequencer.quitRequested) return false;
    }
    program.presenter.beginFrame();
    program.sequencer.frameTick();
    return true;
  }

  // Shutdown; the exit code.
  int finish() {
    program.sequencer.shutDown();
    program.presenter.destroy();
    return exitCode;
  }

  int failedExitCode() const { return exitCode; }

 private:
  // The window procedure. Escape asks the sequencer to end the show; closing
  // the window posts the quit message with exit value 0. The window lives
  // inside the program this show owns, so it never calls here after finish().
  int handleEvent(const platform::Event& event) {
    switch (event.type) {
      case platform::EventType::Close:
        platform::postQuit(0);
        return 0;
      case platform::EventType::KeyDown:
        if (event.key == platform::KEY_ESCAPE) program.sequencer.quitRequested = true;
        return 0;
      default:
        return 0;
    }
  }

  enum class Phase { Loading, Starting, AwaitingSound, Playing };
  static constexpr double SOUND_PATIENCE = 2.0;  // seconds

  ProgramOptions options;
  MusicPlayer music;
  PerfTimer timer;
  Program program;
  Phase phase = Phase::Loading;
  int exitCode = 0;
};

}  // namespace

int runLiveShow(const ProgramOptions& options) {
  auto show = std::make_shared<LiveShow>(options);
  if (!show->open()) return show->failedExitCode();
  return platform::runMainLoop([show] { return show->turn(); }, [show] { return show->finish(); });
}
