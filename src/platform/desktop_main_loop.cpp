#include "platform/main_loop.h"

// The loop of both desktop backends: the turns back to back, with sound
// allowed at once and the clock started with it.

namespace platform {

int runMainLoop(std::function<bool()> turn, std::function<int()> finish) {
  while (turn()) {
  }
  return finish();
}

bool soundMayStart() { return true; }

bool clockWaitsForSound() { return false; }

}  // namespace platform
