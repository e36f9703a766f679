/*
 * Calls turn until it returns false, then returns finish's result; sound and clock need no
 * coordination on this backend.
 */
#include "platform/main_loop.h"

namespace platform {

int runMainLoop(std::function<bool()> turn, std::function<int()> finish) {
  while (turn()) {
  }
  return finish();
}

bool soundMayStart() { return true; }

bool clockWaitsForSound() { return false; }

}  // namespace platform
