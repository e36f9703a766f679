/*
 * Seconds from the platform's high-resolution counter.
 */
#include "shell/perf_timer.h"

#include "platform/clock.h"

PerfTimer::PerfTimer() { restart(0.0); }

void PerfTimer::restart(double offsetSeconds) {
  frequency = platform::performanceFrequency();
  start = platform::performanceCounter();
  period = 1.0 / static_cast<double>(frequency);
  // Moves the start back by the offset in counts, so elapsed() begins at offsetSeconds; 2.5 s at 1
  // MHz is 2500000 counts.
  start -= static_cast<std::int64_t>(static_cast<double>(frequency) * offsetSeconds);
}

double PerfTimer::elapsed() {
  lastCount = platform::performanceCounter() - start;
  return static_cast<double>(lastCount) * period;
}
