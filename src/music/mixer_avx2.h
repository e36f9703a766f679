// The mixer's inner loop for x86 processors with AVX2: eight frames at a
// time, the same float operations per frame as the portable loop in
// mixer.cpp, so the sums are bit for bit the same. At steps of up to two
// frames the eight frames' sample pairs come out of one 16-frame window of
// the data by permutes; otherwise they are loaded one by one. Compiled for
// every x86 build and used only where the processor runs it.
#pragma once

#include <cstddef>
#include <cstdint>

// True when this build has the loop (x86) and the processor (and system) run AVX2.
bool mixFramesAvx2Available();

// Mixes the leading frames of `frames` as MixFramesFunction (mixer.h)
// describes and returns how many it mixed (all of them at steps of up to two
// frames, otherwise a multiple of eight); the caller mixes the rest. Data is read only within its first `available`
// frames: groups whose window would reach past them are left to the caller too, and so are reads at frame indices of
// 2^31 - 1 and more (0 frames mixed then).
int mixFramesAvx2(const std::int16_t* data, std::size_t available, std::uint64_t read, std::uint64_t stride, float* out,
                  int frames, const float* gains, bool perFrame);
