// High-resolution counter and thread helpers.
#pragma once

#include <cstdint>

namespace platform {

std::int64_t performanceCounter();
std::int64_t performanceFrequency();  // counts per second

// Best effort: asks for the highest scheduling priority the OS grants this thread.
void raiseThreadPriority();
void sleepMilliseconds(int milliseconds);

}  // namespace platform
