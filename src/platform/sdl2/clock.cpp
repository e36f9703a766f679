/*
 * Wraps SDL's high-resolution counter and its ticks-per-second rate as signed 64-bit values,
 * raises the calling thread's priority, and sleeps the thread for whole milliseconds.
 */
#include "platform/clock.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace platform {

std::int64_t performanceCounter() { return static_cast<std::int64_t>(SDL_GetPerformanceCounter()); }

std::int64_t performanceFrequency() { return static_cast<std::int64_t>(SDL_GetPerformanceFrequency()); }

void raiseThreadPriority() { SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL); }

void sleepMilliseconds(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace platform
