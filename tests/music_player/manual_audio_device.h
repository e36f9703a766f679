// A sound device for tests: keeps the ring it is given and reports a play
// position that the test sets by hand, so the output thread can be stepped
// block by block without a sound card.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/audio_device.h"

class ManualAudioDevice : public platform::AudioDevice {
 public:
  bool openSucceeds = true;
  int ringLength = 2000;  // milliseconds

  int ringMilliseconds() const override { return ringLength; }

  bool open(int rate) override {
    std::lock_guard lock(mutex);
    ++opens;
    openedRate = rate;
    return openSucceeds;
  }
  void write(const platform::PcmRing& pcm) override {
    std::lock_guard lock(mutex);
    ++writes;
    ring = &pcm;
    position = 0;
  }
  std::uint64_t positionBytes() override {
    std::lock_guard lock(mutex);
    ++pollsSinceMove;
    polled.notify_all();
    return position;
  }
  void reset() override {
    std::lock_guard lock(mutex);
    ++resets;
    ring = nullptr;
    position = 0;
  }
  void close() override {
    std::lock_guard lock(mutex);
    ++closes;
  }

  // Moves the play position to `bytes` and waits until the output thread has
  // polled it and finished the refills it asked for (a second poll has begun).
  // False when no thread polls within `patience` (a guard against a hang,
  // or a short wait where the test expects no thread at all).
  bool moveTo(std::uint64_t bytes, std::chrono::milliseconds patience = std::chrono::seconds(60)) {
    std::unique_lock lock(mutex);
    position = bytes;
    pollsSinceMove = 0;
    return polled.wait_for(lock, patience, [this] { return pollsSinceMove >= 2; });
  }

  // The ring being played, or null when silent.
  const platform::PcmRing* playing() {
    std::lock_guard lock(mutex);
    return ring;
  }

  int opens = 0, writes = 0, resets = 0, closes = 0;
  int openedRate = 0;

 private:
  std::mutex mutex;
  std::condition_variable polled;
  const platform::PcmRing* ring = nullptr;
  std::uint64_t position = 0;  // bytes
  int pollsSinceMove = 0;
};
