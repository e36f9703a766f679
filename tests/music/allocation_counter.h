// Counts the bytes held through operator new, for tests and the fuzz target
// that check how much memory an operation needs at its peak. Linking
// allocation_counter.cpp replaces the global operator new and delete.
#pragma once

#include <cstdint>

namespace allocationCounter {

// Bytes asked for and not yet given back, counted from the program start.
std::int64_t liveBytes();
// The largest liveBytes() since the last resetPeak().
std::int64_t peakBytes();
// Starts a new peak at the bytes live now.
void resetPeak();

}  // namespace allocationCounter
