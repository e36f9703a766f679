#include "platform/clock.h"

#include <emscripten.h>

namespace platform {

// The page's performance.now(), in microseconds (it has about that resolution).
std::int64_t performanceCounter() { return static_cast<std::int64_t>(emscripten_get_now() * 1000.0); }

std::int64_t performanceFrequency() { return 1000000; }

// A page has one thread and no priorities.
void raiseThreadPriority() {}

// A page's thread must not wait: the browser does nothing meanwhile. Nothing
// in the browser build sleeps (the sound needs no polling thread there).
void sleepMilliseconds(int) {}

}  // namespace platform
