// The show's clock. ShowClock is what the sequencer reads; PerfTimer is the
// live clock over the high-resolution counter, seconds since a start point
// that restart() moves (the show restarts it at 0 when the music starts).
#pragma once

#include <cstdint>

class ShowClock {
 public:
  virtual ~ShowClock() = default;
  // elapsed() returns offsetSeconds at once and counts up from there.
  virtual void restart(double offsetSeconds) = 0;
  virtual double elapsed() = 0;  // seconds
};

class PerfTimer : public ShowClock {
 public:
  PerfTimer();  // starts counting at construction
  void restart(double offsetSeconds) override;
  double elapsed() override;

 private:
  std::int64_t frequency = 1;  // counts per second
  double period = 1.0;         // seconds per count
  std::int64_t start = 0;      // counter value of time 0
  std::int64_t lastCount = 0;  // last reading minus start
};
