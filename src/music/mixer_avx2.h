// The mixer's inner loop for x86 processors with AVX2: eight frames at a
// time, frame pairs fetched with one gather, the same float operations per
// frame as the portable loop in mixer.cpp, so the sums are bit for bit the
// same. Compiled for every x86 build and used only where the processor runs it.
#pragma once

#include <cstdint>

// True when this build has the loop and the processor (and system) run AVX2.
// False in sanitizer builds: the checks there see plain loads, not gathers.
bool mixFramesAvx2Available();

// Mixes the leading multiple of eight of `frames` frames as MixFramesFunction
// (mixer.h) describes and returns how many it mixed; the caller mixes the
// rest. Reads at frame indices of 2^31 - 1 and more are left to the caller too
// (the gather takes signed 32-bit indices): 0 frames mixed then.
int mixFramesAvx2(const std::int16_t* data, std::uint64_t read, std::uint64_t stride, float* out, int frames,
                  const float* gains, bool perFrame);
