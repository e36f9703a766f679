// libFuzzer target: any bytes through the XM loader, which must stay within
// its memory bound (loadMemoryBound), then two seconds of replay and mixing
// in 884-frame blocks, then ten seconds of the voices left sounding at the
// lowest pitches the replay produces (odd and even steps, from where the
// input puts them). Nothing may crash, hang or trip a sanitizer, whatever the
// file holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "../music/allocation_counter.h"
#include "music/block_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  allocationCounter::resetPeak();
  const std::int64_t before = allocationCounter::liveBytes();
  std::unique_ptr<XmSong> song = loadSong(std::span<const std::uint8_t>(data, size), &error);
  const std::int64_t peak = allocationCounter::peakBytes() - before;
  if (peak > static_cast<std::int64_t>(loadMemoryBound(size))) {
    std::fprintf(stderr, "loading %zu bytes took %lld bytes of memory, more than the bound %llu\n", size,
                 static_cast<long long>(peak), static_cast<unsigned long long>(loadMemoryBound(size)));
    std::abort();
  }
  if (!song) return 0;
  BlockRenderer renderer(*song);
  std::vector<std::int16_t> pcm(2 * 884);
  for (int block = 0; block < 100; ++block) renderer.renderBlock(pcm.data(), 884);

  // The lowest step is 100 Hz at 44100 Hz; a few units above it, odd and even.
  constexpr std::uint32_t LOWEST_STEP_FRACTION = static_cast<std::uint32_t>((std::uint64_t{100} << 32) / 44100);
  Mixer& mixer = renderer.replay().mixer();
  std::uint32_t seed = static_cast<std::uint32_t>(size);
  for (std::size_t i = 0; i < size && i < 64; ++i) seed = seed * 31 + data[i];
  for (int k = 0; k < VOICE_SLOT_COUNT; ++k) {
    VoiceSlot& voice = mixer.slot(k);
    if (!voice.sample) continue;
    seed = seed * 1664525u + 1013904223u;
    voice.stepInteger = 0;
    voice.stepFraction = LOWEST_STEP_FRACTION + (seed >> 29);
    voice.fraction ^= seed;
  }
  std::vector<float> mix(2 * 884);
  for (int block = 0; block < 500; ++block) mixer.mixVoices(mix.data(), 884);
  return 0;
}
