// What the fuzz target and the regression test do with one input: load it
// while counting the memory the loader takes, then (when it loads) two seconds
// of replay and mixing in 884-frame blocks and ten seconds of the voices left
// sounding at the lowest pitches the replay produces (odd and even steps, from
// where the input puts them), all on the mixing loop asked for. The sound is
// reduced to a digest, so that the loops can be compared bit for bit.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "music/mixer.h"

struct InputPlay {
  bool loaded = false;
  std::string error;            // why the loader refused it
  std::int64_t loadPeak = 0;    // bytes the loader held at most
  std::uint64_t loadBound = 0;  // loadMemoryBound of the input's size
  std::uint64_t soundDigest = 0;
};

// Does nothing but return an empty result when `kernel` cannot run here.
InputPlay playInput(std::span<const std::uint8_t> bytes, MixKernel kernel);
