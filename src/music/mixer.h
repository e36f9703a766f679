// The mixer: resamples every active voice slot's 16-bit sample data by a
// 32.32 fixed-point step with linear interpolation into a float stereo buffer,
// ramping every gain change over rampLength frames; convertBlock clips to PCM.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "music/song_position.h"

struct XmSample;

constexpr int VOICE_SLOT_COUNT = 64;  // channel k drives slots k and k + 32

struct VoiceSlot {
  int index = 0;                     // the slot's own number
  int volume = 0;                    // 0..127 (more with volumes above 64)
  int pan = 0;                       // 0..255, 255 all left
  std::uint32_t startOffset = 0;     // frame the next note start begins at
  const XmSample* sample = nullptr;  // null when silent
  int targetLeft = 0;                // volume * pan / 255
  int targetRight = 0;               // volume * (255 - pan) / 255
  std::uint32_t position = 0;        // integer frame
  std::uint32_t fraction = 0;        // units of 2^-32 frame
  std::uint32_t stepFraction = 0;    // step, 32.32 fixed point
  std::uint32_t stepInteger = 1;
  int direction = 1;  // 1 forward, 2 backward
  int rampTargetLeft = 0, rampTargetRight = 0;
  int levelLeft = 0, levelRight = 0;                  // gain * 255 * 256 (8 fractional bits)
  float rampDeltaLeft = 0.0f, rampDeltaRight = 0.0f;  // gain change per frame
  int rampFramesLeft = 0;
  // The running ramp's exact gains (0..1 per 255 of target), so that a ramp
  // continued in the next call goes on from where it stopped whatever the call
  // sizes: rendering in blocks gives the same sound as one long render.
  float rampGainLeft = 0.0f, rampGainRight = 0.0f;
};

// Mixes `frames` frames of one voice into a stereo buffer: sample frames read
// at the 32.32 positions read, read + stride, ... (wrapping, so a backward
// run passes the negated stride), interpolated linearly, times the gains: one
// left/right pair for every frame, or one pair per frame when perFrame.
// `available` is the number of frames of data that may be read (the reads of
// the frames mixed lie within it; a kernel may read ahead up to that limit).
using MixFramesFunction = void (*)(const std::int16_t* data, std::size_t available, std::uint64_t read,
                                   std::uint64_t stride, float* out, int frames, const float* gains, bool perFrame);

// The implementations of that inner loop; every one gives the same bits.
enum class MixKernel {
  Portable,  // four frames at a time, any processor
  Avx2,      // eight frames at a time, x86 processors with AVX2
};

class Mixer {
 public:
  explicit Mixer(int rate = OUTPUT_RATE);

  // Zeroes every slot: own index, step 1.0, no sample.
  void reset();

  // Adds slots 0..63 into `frames` interleaved stereo frames of `buffer` (first
  // sample left, units of 16-bit values). The caller zeroes the buffer.
  void mixVoices(float* buffer, int frames);

  // Rounds to nearest (ties to even) and clips to -32768..32767, 2 * frames
  // values. Does nothing for frames <= 0 or a null pointer.
  static void convertBlock(std::int16_t* out, const float* in, int frames);

  // Whether this build and this processor can run `kernel`; the mixer starts
  // with the fastest one available.
  static bool kernelAvailable(MixKernel kernel);
  // False (and no change) for a kernel that is not available.
  bool useKernel(MixKernel kernel);
  MixKernel kernel() const { return kernelInUse; }

  int rate() const { return outputRate; }
  int rampLength() const { return rampFrames; }  // rate * 128 / OUTPUT_RATE frames
  VoiceSlot& slot(int index) { return voiceSlots[static_cast<std::size_t>(index)]; }
  const VoiceSlot& slot(int index) const { return voiceSlots[static_cast<std::size_t>(index)]; }

 private:
  void mixSlot(int slotIndex, float* out, int frames);
  // Starts a ramp where a target changed; true while one runs.
  bool setUpRamp(VoiceSlot& voice) const;
  // The gains of every ramping slot for the next `frames` frames.
  void prepareRampGains(int frames);

  int outputRate;
  int rampFrames;
  float rampInverse;  // 1 / rampFrames
  MixKernel kernelInUse = MixKernel::Portable;
  MixFramesFunction mixFrames;
  std::array<VoiceSlot, VOICE_SLOT_COUNT> voiceSlots{};
  // Per slot, rampFrames + 2 gain pairs (and one spare set); how many frames
  // of them hold this call's ramp, -1 for none.
  std::size_t chainFloats() const { return 2 * (static_cast<std::size_t>(rampFrames) + 2); }
  std::vector<float> rampChains;
  std::array<int, VOICE_SLOT_COUNT> rampChainFrames{};
};
