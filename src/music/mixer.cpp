#include "music/mixer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "music/xm_song.h"

namespace {

using Position = std::uint64_t;  // 32.32 fixed point: frame << 32 | fraction
using Wide = __int128;           // room for reflections about a boundary near 2^32

constexpr float FRACTION_SCALE = 1.0f / 2147483648.0f;  // 2^-31

// Frames until a voice moving forward from `position` reaches `end` (the
// first frame at or past it): ceil(distance / step). Exact in 64 bits, so no
// pass ever reads past the loop end, whatever the distance or the step.
std::uint64_t framesToEnd(Position position, Position end, Position step) {
  if (position >= end) return 0;
  if (step == 0) return std::numeric_limits<std::uint64_t>::max();
  Position distance = end - position;
  return distance / step + (distance % step != 0 ? 1 : 0);
}

// Frames until a voice moving backward from `position` goes below `start`.
std::uint64_t framesBelowStart(Position position, Position start, Position step) {
  if (position < start) return 0;
  if (step == 0) return std::numeric_limits<std::uint64_t>::max();
  return (position - start) / step + 1;
}

// Position after `frames` (>= 1) frames: every frame clears the lowest bit of
// the fraction and then adds (or subtracts) the step.
Position advance(Position position, Position step, std::uint64_t frames, bool forward) {
  Position lowBit = step & 1;
  Position cleared = position & ~Position{1};
  if (forward) return cleared + frames * step - (frames - 1) * lowBit;
  return cleared - frames * step - (frames - 1) * lowBit;
}

// Reads happen at the position with its lowest fraction bit dropped (t uses
// fraction >> 1), and clearing that bit before each step makes those read
// positions an exact arithmetic series: forward by the step with its lowest
// bit cleared, backward by the step rounded up to even. The position after
// n >= 1 frames is the n-th read position plus the step's lowest bit.
Position readStride(Position step, bool forward) {
  return forward ? (step & ~Position{1}) : step + (step & 1);
}

inline float interpolate(const std::int16_t* data, Position read) {
  std::uint32_t i = static_cast<std::uint32_t>(read >> 32);
  float a = data[i];
  float b = data[i + 1];
  float t = static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(read) >> 1)) * FRACTION_SCALE;
  return a + t * (b - a);
}

// A ramped run: the gains grow by their deltas after every frame.
template <bool FORWARD>
Position mixRamped(const std::int16_t* data, Position position, Position step, float* out, int frames,
                   float& gainLeft, float& gainRight, float deltaLeft, float deltaRight) {
  const Position stride = readStride(step, FORWARD);
  Position read = position & ~Position{1};
  float left = gainLeft, right = gainRight;
  for (int k = 0; k < frames; ++k) {
    float y = interpolate(data, read);
    out[2 * k] += y * left;
    out[2 * k + 1] += y * right;
    left += deltaLeft;
    right += deltaRight;
    if constexpr (FORWARD) read += stride;
    else read -= stride;
  }
  gainLeft = left;
  gainRight = right;
  return read + (step & 1);
}

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));
using UInt4 = std::uint32_t __attribute__((vector_size(16)));
static_assert(std::endian::native == std::endian::little, "frame pairs are read as one 32-bit word");

// A run at constant gains, four frames at a time: the same operations per
// frame as the scalar form, so the sums are identical. Each frame's two
// neighbouring sample values are read as one 32-bit word; the fractions,
// whose low 32 bits do not depend on the integer part, advance as a vector.
template <bool FORWARD>
Position mixSteady(const std::int16_t* data, Position position, Position step, float* out, int frames, float gainLeft,
                   float gainRight) {
  // Added with wrap-around: backward runs add the negated stride.
  const Position evenStep = FORWARD ? readStride(step, true) : Position{0} - readStride(step, false);
  Position read = position & ~Position{1};
  const Float4 gains = {gainLeft, gainRight, gainLeft, gainRight};
  const Float4 scale = {FRACTION_SCALE, FRACTION_SCALE, FRACTION_SCALE, FRACTION_SCALE};
  const std::uint32_t fractionStep = static_cast<std::uint32_t>(evenStep);
  UInt4 fractions = {static_cast<std::uint32_t>(read), static_cast<std::uint32_t>(read) + fractionStep,
                     static_cast<std::uint32_t>(read) + 2 * fractionStep,
                     static_cast<std::uint32_t>(read) + 3 * fractionStep};
  const UInt4 fractionAdvance = {4 * fractionStep, 4 * fractionStep, 4 * fractionStep, 4 * fractionStep};
  int k = 0;
  for (; k + 4 <= frames; k += 4) {
    std::int32_t pair[4];
    for (int lane = 0; lane < 4; ++lane) {
      std::memcpy(&pair[lane], data + static_cast<std::uint32_t>(read >> 32), sizeof pair[lane]);
      read += evenStep;
    }
    Int4 pairs = {pair[0], pair[1], pair[2], pair[3]};
    Float4 a = __builtin_convertvector((pairs << 16) >> 16, Float4);
    Float4 b = __builtin_convertvector(pairs >> 16, Float4);
    Float4 t = __builtin_convertvector(reinterpret_cast<Int4>(fractions >> 1), Float4) * scale;
    fractions += fractionAdvance;
    Float4 y = a + t * (b - a);
    Float4 low = __builtin_shufflevector(y, y, 0, 0, 1, 1);
    Float4 high = __builtin_shufflevector(y, y, 2, 2, 3, 3);
    Float4 sum0, sum1;
    std::memcpy(&sum0, out + 2 * k, sizeof sum0);
    std::memcpy(&sum1, out + 2 * k + 4, sizeof sum1);
    sum0 += low * gains;
    sum1 += high * gains;
    std::memcpy(out + 2 * k, &sum0, sizeof sum0);
    std::memcpy(out + 2 * k + 4, &sum1, sizeof sum1);
  }
  for (; k < frames; ++k) {
    float y = interpolate(data, read);
    out[2 * k] += y * gainLeft;
    out[2 * k + 1] += y * gainRight;
    read += evenStep;
  }
  return read + (step & 1);
}

}  // namespace

Mixer::Mixer(int rate)
    : outputRate(rate), rampFrames(rate * 128 / 44100 > 0 ? rate * 128 / 44100 : 1),
      rampInverse(1.0f / static_cast<float>(rampFrames)) {
  reset();
}

void Mixer::reset() {
  for (int i = 0; i < VOICE_SLOT_COUNT; ++i) {
    VoiceSlot& voice = voiceSlots[static_cast<std::size_t>(i)];
    voice = VoiceSlot{};
    voice.index = i;
    voice.stepInteger = 1;
    voice.stepFraction = 0;
  }
}

void Mixer::mixVoices(float* buffer, int frames) {
  if (frames < 1) return;
  for (VoiceSlot& voice : voiceSlots)
    if (voice.sample) mixSlot(voice, buffer, frames);
}

void Mixer::mixSlot(VoiceSlot& voice, float* out, int remaining) {
  const XmSample& sample = *voice.sample;
  const std::int16_t* data = sample.data.data();
  const Position loopStart = Position{sample.loopStart} << 32;
  const Position loopEnd = Position{sample.loopEnd()} << 32;
  const Position loopLength = loopEnd - loopStart;
  const Position step = (Position{voice.stepInteger} << 32) | voice.stepFraction;
  Position position = (Position{voice.position} << 32) | voice.fraction;

  while (remaining > 0) {
    const bool forward = voice.direction != 2;
    std::uint64_t boundary = forward ? framesToEnd(position, loopEnd, step) : framesBelowStart(position, loopStart, step);
    int pass = boundary < static_cast<std::uint64_t>(remaining) ? static_cast<int>(boundary) : remaining;

    // Gain ramps: a changed target starts a new ramp of rampLength frames.
    bool ramp = false;
    if (voice.rampFramesLeft != 0 && voice.targetLeft == voice.rampTargetLeft &&
        voice.targetRight == voice.rampTargetRight) {
      ramp = true;
    } else {
      voice.rampGainLeft = static_cast<float>(voice.levelLeft) / 256.0f / 255.0f;
      voice.rampGainRight = static_cast<float>(voice.levelRight) / 256.0f / 255.0f;
      int count = 0;
      voice.rampTargetLeft = voice.targetLeft;
      voice.rampTargetRight = voice.targetRight;
      voice.rampDeltaLeft = 0.0f;
      voice.rampDeltaRight = 0.0f;
      if (voice.targetLeft != (voice.levelLeft >> 8)) {
        voice.rampDeltaLeft = static_cast<float>(voice.targetLeft - (voice.levelLeft >> 8)) / 255.0f * rampInverse;
        count = rampFrames;
      }
      if (voice.targetRight != (voice.levelRight >> 8)) {
        voice.rampDeltaRight = static_cast<float>(voice.targetRight - (voice.levelRight >> 8)) / 255.0f * rampInverse;
        count = rampFrames;
      }
      voice.rampFramesLeft = count;
      ramp = count > 0;
    }
    if (ramp && pass > voice.rampFramesLeft) pass = voice.rampFramesLeft;

    const Position passStart = position;
    if (pass > 0) {
      if (ramp) {
        float gainLeft = voice.rampGainLeft;
        float gainRight = voice.rampGainRight;
        position = forward ? mixRamped<true>(data, position, step, out, pass, gainLeft, gainRight,
                                             voice.rampDeltaLeft, voice.rampDeltaRight)
                           : mixRamped<false>(data, position, step, out, pass, gainLeft, gainRight,
                                              voice.rampDeltaLeft, voice.rampDeltaRight);
        voice.levelLeft = static_cast<int>(std::lround(static_cast<double>(gainLeft * 255.0f * 256.0f)));
        voice.levelRight = static_cast<int>(std::lround(static_cast<double>(gainRight * 255.0f * 256.0f)));
        voice.rampGainLeft = gainLeft;
        voice.rampGainRight = gainRight;
        voice.rampFramesLeft -= pass;
        if (voice.rampFramesLeft == 0) {
          voice.rampDeltaLeft = 0.0f;
          voice.rampDeltaRight = 0.0f;
          voice.levelLeft = voice.targetLeft * 256;
          voice.levelRight = voice.targetRight * 256;
        }
      } else if (voice.targetLeft == 0 && voice.targetRight == 0) {
        // Silent (a handed-off note after its ramp): only the position moves.
        position = advance(position, step, static_cast<std::uint64_t>(pass), forward);
      } else {
        float gainLeft = static_cast<float>(voice.targetLeft) / 255.0f;
        float gainRight = static_cast<float>(voice.targetRight) / 255.0f;
        position = forward ? mixSteady<true>(data, position, step, out, pass, gainLeft, gainRight)
                           : mixSteady<false>(data, position, step, out, pass, gainLeft, gainRight);
      }
      out += 2 * pass;
      remaining -= pass;
    }

    // The boundary: wrap, turn or stop. Judged on the position itself, so a
    // pass cut short by a ramp (or by rounding) just continues.
    // A backward pass may step below frame 0 on its last frame: keep the
    // true (negative) position for the reflection.
    const bool wrapped = !forward && position > passStart;
    bool crossed = forward ? position >= loopEnd : (wrapped || position < loopStart);
    if (!crossed) continue;
    const bool looping = loopLength != 0;  // the loader never gives a loop of 0 frames
    if (looping && (sample.loopMode & loopForward)) {
      if (forward) {
        position = loopStart + (position - loopEnd) % loopLength;
      } else {
        // Moving backward in a forward loop only happens after effect 9 reset
        // a ping-pong voice; turn it round at the loop start.
        voice.direction = 1;
      }
    } else if (looping && (sample.loopMode & loopPingPong)) {
      // Reflect about the boundary crossed, less one unit, until inside. Two
      // reflections move by exactly twice the loop length, so far overshoots
      // are folded first.
      Wide p = static_cast<Wide>(position);
      if (wrapped) p -= static_cast<Wide>(1) << 64;
      const Wide start = static_cast<Wide>(loopStart), end = static_cast<Wide>(loopEnd);
      const Wide twice = 2 * static_cast<Wide>(loopLength);
      bool atStart = !forward;
      if (atStart && p < start - (end - start)) p += ((start - (end - start) - p + twice - 1) / twice) * twice;
      if (!atStart && p >= end + (end - start)) p -= ((p - (end + (end - start))) / twice + 1) * twice;
      bool inside = false;
      if (atStart && p >= start) {  // folded into the loop moving backward
        voice.direction = 2;
        inside = true;
      } else if (!atStart && p < end) {  // folded into the loop moving forward
        voice.direction = 1;
        inside = true;
      }
      while (!inside) {
        if (atStart) {
          p = 2 * start - p - 1;
          voice.direction = 1;
          inside = p < end;
          atStart = false;
        } else {
          p = 2 * end - p - 1;
          voice.direction = 2;
          inside = p >= start;
          atStart = true;
        }
      }
      position = static_cast<Position>(p);
    } else {
      voice.sample = nullptr;
      voice.position = 0;
      voice.fraction = 0;
      return;
    }
  }
  voice.position = static_cast<std::uint32_t>(position >> 32);
  voice.fraction = static_cast<std::uint32_t>(position);
}

void Mixer::convertBlock(std::int16_t* out, const float* in, int frames) {
  if (frames <= 0 || !out || !in) return;
  // Adding and removing 1.5 * 2^23 rounds a float below 2^22 in magnitude to
  // the nearest integer, ties to even (the default rounding mode).
  constexpr float ROUNDER = 12582912.0f;
  for (int i = 0; i < 2 * frames; ++i) {
    float value = in[i];
    if (value != value) value = 0.0f;  // never produced by the mixer; keeps the cast defined
    value = value > 32767.0f ? 32767.0f : value;
    value = value < -32768.0f ? -32768.0f : value;
    out[i] = static_cast<std::int16_t>((value + ROUNDER) - ROUNDER);
  }
}
