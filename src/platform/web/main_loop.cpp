#include "platform/main_loop.h"

#include <emscripten.h>

#include <utility>

#include "platform/web/page.h"

namespace platform {
namespace {

struct Loop {
  std::function<bool()> turn;
  std::function<int()> finish;
};
Loop loop;

// One turn per animation frame. At the end the loop's owners are let go
// (after the last turn, not inside it) and the page learns the exit code.
// The time spent in the turn adds up in Module.teBusyMs for the page's
// per-scene figures (the rest of a frame is the browser's: WebGL, compositing).
void runTurn(void*) {
  const double started = emscripten_get_now();
  web::refillSound();
  const bool more = loop.turn();
  web::page::addBusyMilliseconds(emscripten_get_now() - started);
  if (more) return;
  emscripten_cancel_main_loop();
  int exitCode = loop.finish();
  Loop ended = std::move(loop);
  loop = Loop{};
  ended = Loop{};
  web::page::showEnded(exitCode);
}

}  // namespace

int runMainLoop(std::function<bool()> turn, std::function<int()> finish) {
  loop = Loop{std::move(turn), std::move(finish)};
  // 0 frames per second: the browser's animation frames. No simulated
  // infinite loop: the call returns, and main with it.
  emscripten_set_main_loop_arg(runTurn, nullptr, 0, EM_FALSE);
  return LOOP_RUNS_ON;
}

// The page's click (or its "autostart" parameter, where the browser allows
// sound without one) sets Module.teStartRequested and resumes the sound.
bool soundMayStart() {
  if (web::page::startRequested()) return true;
  web::page::readyToStart();
  return false;
}

bool clockWaitsForSound() { return true; }

}  // namespace platform
