#include "platform/audio_device.h"

#include <windows.h>
#include <mmsystem.h>

#include <mutex>

namespace platform {
namespace {

// winmm's wave mapper plays the ring straight from its memory, looping one
// header over the whole of it; waveOutGetPosition is the heard position.
class WaveOutDevice : public AudioDevice {
 public:
  ~WaveOutDevice() override { close(); }

  bool open(int rate) override {
    close();
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.nAvgBytesPerSec = static_cast<DWORD>(rate) * BYTES_PER_FRAME;
    format.nBlockAlign = BYTES_PER_FRAME;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
      device = nullptr;
      return false;
    }
    outputRate = rate;
    return true;
  }

  void write(const PcmRing& ring) override {
    if (!device) return;
    reset();
    header = WAVEHDR{};
    header.lpData = reinterpret_cast<LPSTR>(const_cast<std::int16_t*>(ring.sharedSamples()));
    header.dwBufferLength = static_cast<DWORD>(ring.frames()) * BYTES_PER_FRAME;
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    header.dwLoops = 0xFFFFFFFF;  // as good as for ever: reset ends it
    waveOutPrepareHeader(device, &header, sizeof header);
    waveOutWrite(device, &header, sizeof header);
    std::lock_guard<std::mutex> lock(positionLock);
    prepared = true;
  }

  std::uint64_t positionBytes() override {
    std::lock_guard<std::mutex> lock(positionLock);
    if (!device || !prepared) return 0;
    MMTIME time{};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(device, &time, sizeof time) != MMSYSERR_NOERROR) return lastBytes;
    // A device that cannot count bytes answers in samples or milliseconds.
    std::uint32_t reading = 0;
    switch (time.wType) {
      case TIME_BYTES:
        reading = time.u.cb;
        break;
      case TIME_SAMPLES:
        reading = time.u.sample;
        break;
      case TIME_MS:
        reading = time.u.ms;
        break;
      default:
        return lastBytes;
    }
    // The counter is 32 bits wide: count its laps (one every 6.7 hours in bytes).
    if (reading < lastReading) laps += 1;
    lastReading = reading;
    std::uint64_t count = (laps << 32) | reading;
    switch (time.wType) {
      case TIME_SAMPLES:
        lastBytes = count * BYTES_PER_FRAME;
        break;
      case TIME_MS:
        lastBytes = count * static_cast<std::uint64_t>(outputRate) / 1000 * BYTES_PER_FRAME;
        break;
      default:
        lastBytes = count;
        break;
    }
    return lastBytes;
  }

  void reset() override {
    if (!device) return;
    waveOutReset(device);
    if (prepared) waveOutUnprepareHeader(device, &header, sizeof header);
    std::lock_guard<std::mutex> lock(positionLock);
    prepared = false;
    lastReading = 0;
    laps = 0;
    lastBytes = 0;
  }

  void close() override {
    if (!device) return;
    reset();
    waveOutClose(device);
    device = nullptr;
  }

 private:
  static constexpr DWORD BYTES_PER_FRAME = 4;  // S16 stereo

  HWAVEOUT device = nullptr;
  int outputRate = 0;
  WAVEHDR header{};  // the one header over the whole ring, prepared while it plays
  bool prepared = false;

  // The widened position: positionBytes may be asked from any thread.
  std::mutex positionLock;
  std::uint32_t lastReading = 0;
  std::uint64_t laps = 0;
  std::uint64_t lastBytes = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> createSystemAudioDevice() { return std::make_unique<WaveOutDevice>(); }

}  // namespace platform
