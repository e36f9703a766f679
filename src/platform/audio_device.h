// Sound output: a device that plays one looping ring of 16-bit stereo PCM and
// reports how far it has played, in bytes. The engine refills the blocks the
// device has passed; tests drive a device of their own through the same interface.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace platform {

// The ring the device loops over: interleaved S16 stereo frames, first sample
// left. The producer rewrites blocks the device has passed while the device
// reads others; every sample is a relaxed atomic so that the two threads never
// race, even when the producer falls a whole ring behind (plain moves on x86).
class PcmRing {
 public:
  explicit PcmRing(int frames) : samples(static_cast<std::size_t>(frames) * 2) {}  // zeroed
  PcmRing(const PcmRing&) = delete;
  PcmRing& operator=(const PcmRing&) = delete;

  int frames() const { return static_cast<int>(samples.size() / 2); }

  // Copies pcm (interleaved stereo) into the ring from frame firstFrame on; the
  // caller keeps within the ring.
  void store(int firstFrame, std::span<const std::int16_t> pcm) {
    std::size_t base = static_cast<std::size_t>(firstFrame) * 2;
    for (std::size_t i = 0; i < pcm.size(); ++i) samples[base + i].store(pcm[i], std::memory_order_relaxed);
  }

  // Sample index (frame * 2 + channel), 0 .. 2 * frames() - 1.
  std::int16_t sample(std::size_t index) const { return samples[index].load(std::memory_order_relaxed); }

  // All samples as one array of plain S16 values, for a device that plays
  // from the ring's memory by itself (winmm). The relaxed stores above are
  // plain 16-bit moves, so such a reader sees every sample whole, old or new.
  const std::int16_t* sharedSamples() const {
    static_assert(sizeof(std::atomic<std::int16_t>) == sizeof(std::int16_t) &&
                  std::atomic<std::int16_t>::is_always_lock_free);
    return reinterpret_cast<const std::int16_t*>(samples.data());
  }

 private:
  std::vector<std::atomic<std::int16_t>> samples;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Opens S16 stereo output at rate Hz, silent until write. False when there
  // is no usable device. Opening an open device reopens it.
  virtual bool open(int rate) = 0;
  // Starts playing ring from its frame 0 and loops over it until reset; the
  // played position starts again at 0. The ring must outlive the playback.
  virtual void write(const PcmRing& ring) = 0;
  // Bytes played since write (4 per frame), counting every lap; 0 when idle.
  virtual std::uint64_t positionBytes() = 0;
  // Stops at once: silence from now on, the ring is no longer read.
  virtual void reset() = 0;
  // Resets and releases the device; harmless when nothing is open.
  virtual void close() = 0;

  // True where no thread of the program's own may wait on the device (a
  // browser's page has one thread): the device then calls the refill given
  // to setRefill itself, often enough that the ring never runs dry (before
  // it takes sound from the ring, and once per turn of the main loop).
  virtual bool callsRefill() const { return false; }
  // How much sound the ring holds, in milliseconds: about as much as is mixed
  // ahead of what is heard, so the longest the producer may fall behind
  // without a gap. A thread of our own is never long away; a page's thread
  // can be held up for seconds.
  virtual int ringMilliseconds() const { return 2000; }
  // The refill to call from now on; an empty one stops the calls.
  virtual void setRefill(std::function<void()> refill) {}
};

// The machine's sound output: SDL's audio subsystem (any driver that
// SDL_AUDIODRIVER selects, including dummy and disk), or winmm's wave mapper.
std::unique_ptr<AudioDevice> createSystemAudioDevice();

}  // namespace platform
