#include "platform/audio_device.h"

#include <SDL.h>

#include <cstring>

namespace platform {
namespace {

// SDL pulls sound through a callback on its own audio thread; the callback
// copies from the ring at a byte cursor that positionBytes reads back.
class SdlAudioDevice : public AudioDevice {
 public:
  ~SdlAudioDevice() override { close(); }

  bool open(int rate) override {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = CALLBACK_FRAMES;
    wanted.callback = &SdlAudioDevice::pull;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    return true;
  }

  void write(const PcmRing& pcm) override {
    if (device == 0) return;
    SDL_LockAudioDevice(device);
    ring = &pcm;
    playedBytes.store(0, std::memory_order_relaxed);
    SDL_UnlockAudioDevice(device);
    SDL_PauseAudioDevice(device, 0);
  }

  std::uint64_t positionBytes() override { return playedBytes.load(std::memory_order_acquire); }

  void reset() override {
    if (device == 0) return;
    SDL_PauseAudioDevice(device, 1);
    // The callback runs under this lock: once we hold it, the ring is no longer read.
    SDL_LockAudioDevice(device);
    ring = nullptr;
    playedBytes.store(0, std::memory_order_relaxed);
    SDL_UnlockAudioDevice(device);
  }

  void close() override {
    if (device == 0) return;
    reset();
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
  }

 private:
  // Frames per callback: about 12 ms at 44100 Hz, well inside one 20 ms block.
  static constexpr Uint16 CALLBACK_FRAMES = 512;

  static void SDLCALL pull(void* user, Uint8* stream, int length) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    const PcmRing* pcm = self->ring;
    if (pcm == nullptr || pcm->frames() == 0) {
      std::memset(stream, 0, static_cast<std::size_t>(length));
      return;
    }
    std::uint64_t played = self->playedBytes.load(std::memory_order_relaxed);
    std::size_t ringSamples = static_cast<std::size_t>(pcm->frames()) * 2;
    std::size_t index = static_cast<std::size_t>((played / 2) % ringSamples);
    std::size_t count = static_cast<std::size_t>(length) / 2;
    for (std::size_t i = 0; i < count; ++i) {
      std::int16_t value = pcm->sample(index);
      std::memcpy(stream + i * 2, &value, 2);
      if (++index == ringSamples) index = 0;
    }
    // Release: a reader that sees the new cursor also sees that these frames were taken.
    self->playedBytes.store(played + static_cast<std::uint64_t>(length), std::memory_order_release);
  }

  SDL_AudioDeviceID device = 0;
  const PcmRing* ring =
      nullptr;  // written by the main thread and read by SDL's audio thread, both under the device lock
  // Bytes handed to SDL since write: written by SDL's audio thread (and by
  // write/reset under the device lock), read by positionBytes on any thread.
  std::atomic<std::uint64_t> playedBytes{0};
};

}  // namespace

std::unique_ptr<AudioDevice> createSystemAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

}  // namespace platform
