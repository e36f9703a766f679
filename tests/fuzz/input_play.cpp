/*
 * Runs one fuzz input. loadSong is measured against the allocation counter. When the song loads,
 * it plays 100 blocks through BlockRenderer, then 500 more through its mixer alone after each
 * voice that has a sample is slowed to just above the lowest step. The 16-bit output and a
 * sampling of the float mix are folded into one FNV-1a digest.
 */
#include "input_play.h"

#include <cstring>
#include <memory>
#include <vector>

#include "../music/allocation_counter.h"
#include "music/block_renderer.h"

namespace {

// FNV-1a over the bytes of the values.
template <typename T>
void addToDigest(std::uint64_t& digest, const std::vector<T>& values) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
  for (std::size_t i = 0; i < values.size() * sizeof(T); ++i) {
    digest ^= bytes[i];
    digest *= 0x100000001B3u;
  }
}

}  // namespace

InputPlay playInput(std::span<const std::uint8_t> bytes, MixKernel kernel) {
  InputPlay result;
  if (!Mixer::kernelAvailable(kernel)) return result;
  // The peak is reset and the live bytes are taken before loading, so loadPeak counts only what
  // loading adds.
  allocationCounter::resetPeak();
  const std::int64_t before = allocationCounter::liveBytes();
  std::unique_ptr<XmSong> song = loadSong(bytes, &result.error);
  result.loadPeak = allocationCounter::peakBytes() - before;
  result.loadBound = loadMemoryBound(bytes.size());
  if (!song) return result;
  result.loaded = true;

  BlockRenderer renderer(*song);
  Mixer& mixer = renderer.replay().mixer();
  mixer.useKernel(kernel);
  std::uint64_t digest = 0xCBF29CE484222325u;
  std::vector<std::int16_t> pcm(2 * OUTPUT_BLOCK_FRAMES);
  for (int block = 0; block < 100; ++block) {
    renderer.renderBlock(pcm.data(), OUTPUT_BLOCK_FRAMES);
    addToDigest(digest, pcm);
  }

  // The lowest step is 100 Hz at 44100 Hz; a few units above it, odd and even.
  constexpr std::uint32_t LOWEST_STEP_FRACTION = static_cast<std::uint32_t>((std::uint64_t{100} << 32) / 44100);
  std::uint32_t seed = static_cast<std::uint32_t>(bytes.size());
  // Seeded from the size and at most the first 64 bytes, then advanced per voice, so the same
  // input always produces the same steps.
  for (std::size_t i = 0; i < bytes.size() && i < 64; ++i) seed = seed * 31 + bytes[i];
  for (int k = 0; k < VOICE_SLOT_COUNT; ++k) {
    VoiceSlot& voice = mixer.slot(k);
    if (!voice.sample) continue;
    seed = seed * 1664525u + 1013904223u;
    voice.stepInteger = 0;
    // seed >> 29 adds 0 to 7 units, giving both odd and even fractions; xoring the fraction with
    // the seed moves each voice's phase.
    voice.stepFraction = LOWEST_STEP_FRACTION + (seed >> 29);
    voice.fraction ^= seed;
  }
  std::vector<float> mix(2 * OUTPUT_BLOCK_FRAMES);
  for (int block = 0; block < 500; ++block) {
    mixer.mixVoices(mix.data(), OUTPUT_BLOCK_FRAMES);
    // Every 25th block: hashing all of them would cost more than the mixing.
    if (block % 25 == 24) addToDigest(digest, mix);
  }
  addToDigest(digest, mix);
  result.soundDigest = digest;
  return result;
}
