#include "music/mixer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "music/mixer_avx2.h"
#include "music/xm_song.h"

namespace {

using Position = std::uint64_t;  // 32.32 fixed point: frame << 32 | fraction
using Wide = __int128;           // room for reflections about a boundary near 2^32

constexpr float FRACTION_SCALE = 1.0f / 2147483648.0f;  // 2^-31

// Frames until a voice moving forward from `position` reaches `end` (the
// first frame at or past it): ceil(distance / step). Exact in 64 bits. The
// reads rise by the step rounded down to even, never faster than this series,
// so no read of the pass reaches the loop end; when they lag behind, the pass
// ends just short of it and the next one takes the voice across.
std::uint64_t framesToEnd(Position position, Position end, Position step) {
  if (position >= end) return 0;
  if (step == 0) return std::numeric_limits<std::uint64_t>::max();
  Position distance = end - position;
  return distance / step + (distance % step != 0 ? 1 : 0);
}

// Frames a voice moving backward from `position` plays before a read would
// go below `start`. Counted on the reads themselves, which fall by the step
// rounded up to even (see readStride): with an odd step they drift one unit a
// frame below the ideal series position - k * step, so a count made on that
// series could take the last read of a pass below the loop start, and below
// frame 0 round to the top of the address range.
std::uint64_t framesBelowStart(Position position, Position start, Position step) {
  const Position read = position & ~Position{1};
  if (read < start) return 0;
  const Position stride = step + (step & 1);
  if (stride == 0) return std::numeric_limits<std::uint64_t>::max();
  return (read - start) / stride + 1;
}

// Reads happen at the position with its lowest fraction bit dropped (t uses
// fraction >> 1), and clearing that bit before each step makes those read
// positions an exact arithmetic series: forward by the step with its lowest
// bit cleared, backward by the step rounded up to even. The position after
// n >= 1 frames is the n-th read position plus the step's lowest bit.
Position readStride(Position step, bool forward) { return forward ? (step & ~Position{1}) : step + (step & 1); }

inline float interpolate(const std::int16_t* data, Position read) {
  std::uint32_t i = static_cast<std::uint32_t>(read >> 32);
  float a = data[i];
  float b = data[i + 1];
  float t = static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(read) >> 1)) * FRACTION_SCALE;
  return a + t * (b - a);
}

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));
using UInt4 = std::uint32_t __attribute__((vector_size(16)));
static_assert(std::endian::native == std::endian::little, "frame pairs are read as one 32-bit word");

// The portable MixFramesFunction: four frames at a time with the same
// operations per frame as the scalar form, so the sums are identical. Each
// frame's two neighbouring sample values are read as one 32-bit word; the
// fractions, whose low 32 bits do not depend on the integer part, advance as
// a vector.
template <bool PER_FRAME>
void mixFramesPortable(const std::int16_t* data, Position read, Position stride, float* out, int frames,
                       const float* gains) {
  const Float4 scale = {FRACTION_SCALE, FRACTION_SCALE, FRACTION_SCALE, FRACTION_SCALE};
  const Float4 steady = {gains[0], gains[1], gains[0], gains[1]};
  const std::uint32_t fractionStep = static_cast<std::uint32_t>(stride);
  UInt4 fractions = {static_cast<std::uint32_t>(read), static_cast<std::uint32_t>(read) + fractionStep,
                     static_cast<std::uint32_t>(read) + 2 * fractionStep,
                     static_cast<std::uint32_t>(read) + 3 * fractionStep};
  const UInt4 fractionAdvance = {4 * fractionStep, 4 * fractionStep, 4 * fractionStep, 4 * fractionStep};
  int k = 0;
  for (; k + 4 <= frames; k += 4) {
    std::int32_t pair[4];
    for (int lane = 0; lane < 4; ++lane) {
      std::memcpy(&pair[lane], data + static_cast<std::uint32_t>(read >> 32), sizeof pair[lane]);
      read += stride;
    }
    Int4 pairs = {pair[0], pair[1], pair[2], pair[3]};
    Float4 a = __builtin_convertvector((pairs << 16) >> 16, Float4);
    Float4 b = __builtin_convertvector(pairs >> 16, Float4);
    Float4 t = __builtin_convertvector(reinterpret_cast<Int4>(fractions >> 1), Float4) * scale;
    fractions += fractionAdvance;
    Float4 y = a + t * (b - a);
    Float4 low = __builtin_shufflevector(y, y, 0, 0, 1, 1);
    Float4 high = __builtin_shufflevector(y, y, 2, 2, 3, 3);
    Float4 gainsLow = steady, gainsHigh = steady;
    if constexpr (PER_FRAME) {
      std::memcpy(&gainsLow, gains + 2 * k, sizeof gainsLow);
      std::memcpy(&gainsHigh, gains + 2 * k + 4, sizeof gainsHigh);
    }
    Float4 sum0, sum1;
    std::memcpy(&sum0, out + 2 * k, sizeof sum0);
    std::memcpy(&sum1, out + 2 * k + 4, sizeof sum1);
    sum0 += low * gainsLow;
    sum1 += high * gainsHigh;
    std::memcpy(out + 2 * k, &sum0, sizeof sum0);
    std::memcpy(out + 2 * k + 4, &sum1, sizeof sum1);
  }
  for (; k < frames; ++k) {
    float y = interpolate(data, read);
    const float* gain = PER_FRAME ? gains + 2 * k : gains;
    out[2 * k] += y * gain[0];
    out[2 * k + 1] += y * gain[1];
    read += stride;
  }
}

void mixFramesPortable(const std::int16_t* data, std::size_t, Position read, Position stride, float* out, int frames,
                       const float* gains, bool perFrame) {
  if (perFrame)
    mixFramesPortable<true>(data, read, stride, out, frames, gains);
  else
    mixFramesPortable<false>(data, read, stride, out, frames, gains);
}

// The AVX2 loop for the leading groups of eight frames, the portable one for the rest.
void mixFramesAvx2ThenPortable(const std::int16_t* data, std::size_t available, Position read, Position stride,
                               float* out, int frames, const float* gains, bool perFrame) {
  const int done = mixFramesAvx2(data, available, read, stride, out, frames, gains, perFrame);
  if (done == frames) return;
  mixFramesPortable(data, available, read + static_cast<Position>(done) * stride, stride, out + 2 * done, frames - done,
                    perFrame ? gains + 2 * done : gains, perFrame);
}

// The frames of a pass mixed at a time: the ramp gains of one run are
// computed into a fixed array of this many pairs.
constexpr int RUN_FRAMES = 256;

}  // namespace

// A ramp is 128 frames at the program's rate (about 3 ms), as long at any other rate.
Mixer::Mixer(int rate)
    : outputRate(rate),
      rampFrames(rate * 128 / OUTPUT_RATE > 0 ? rate * 128 / OUTPUT_RATE : 1),
      rampInverse(1.0f / static_cast<float>(rampFrames)),
      mixFrames(static_cast<MixFramesFunction>(mixFramesPortable)),
      rampChains(chainFloats() * (VOICE_SLOT_COUNT + 1)) {
  if (!useKernel(MixKernel::Avx2)) useKernel(MixKernel::Portable);
  reset();
}

bool Mixer::kernelAvailable(MixKernel kernel) { return kernel == MixKernel::Portable || mixFramesAvx2Available(); }

bool Mixer::useKernel(MixKernel kernel) {
  if (!kernelAvailable(kernel)) return false;
  kernelInUse = kernel;
  mixFrames = kernel == MixKernel::Avx2 ? mixFramesAvx2ThenPortable : static_cast<MixFramesFunction>(mixFramesPortable);
  return true;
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

bool Mixer::setUpRamp(VoiceSlot& voice) const {
  // Gain ramps: a changed target starts a new ramp of rampLength frames.
  if (voice.rampFramesLeft != 0 && voice.targetLeft == voice.rampTargetLeft &&
      voice.targetRight == voice.rampTargetRight)
    return true;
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
  return count > 0;
}

void Mixer::prepareRampGains(int frames) {
  // The ramps of a call all begin at its first frame (targets change only
  // between calls), so the gains of every ramping slot for the whole call
  // can be worked out first. Each slot's gains grow by one float addition a
  // frame in a chain of its own; eight slots' chains run side by side, each
  // lane doing exactly the additions of its slot.
  int ramping[VOICE_SLOT_COUNT];
  int count = 0;
  for (int i = 0; i < VOICE_SLOT_COUNT; ++i) {
    VoiceSlot& voice = voiceSlots[static_cast<std::size_t>(i)];
    rampChainFrames[static_cast<std::size_t>(i)] = -1;
    if (!voice.sample || !setUpRamp(voice)) continue;
    rampChainFrames[static_cast<std::size_t>(i)] = voice.rampFramesLeft < frames ? voice.rampFramesLeft : frames;
    ramping[count++] = i;
  }
  const std::size_t chainFloats = this->chainFloats();
  for (int first = 0; first < count; first += 8) {
    float gains[16] = {}, deltas[16] = {};  // left and right of lanes 0..7
    float* chain[8];
    int longest = 0;
    for (int lane = 0; lane < 8; ++lane) {
      const int k = first + lane;
      chain[lane] = rampChains.data() + VOICE_SLOT_COUNT * chainFloats;  // spare lanes write here
      if (k >= count) continue;
      const std::size_t i = static_cast<std::size_t>(ramping[k]);
      const VoiceSlot& voice = voiceSlots[i];
      gains[2 * lane] = voice.rampGainLeft;
      gains[2 * lane + 1] = voice.rampGainRight;
      deltas[2 * lane] = voice.rampDeltaLeft;
      deltas[2 * lane + 1] = voice.rampDeltaRight;
      chain[lane] = rampChains.data() + i * chainFloats;
      if (rampChainFrames[i] > longest) longest = rampChainFrames[i];
    }
    Float4 gain[4], delta[4];
    std::memcpy(gain, gains, sizeof gain);
    std::memcpy(delta, deltas, sizeof delta);
    // Entry k of a chain is the gain pair of frame k; entry n, after the last
    // frame, is where the ramp goes on from. Two entries at a time, so that
    // each slot gets one 16-byte store of both.
    const int vectors = (count - first < 8 ? count - first + 1 : 8) / 2;
    for (int k = 0; k <= longest; k += 2) {
      for (int v = 0; v < vectors; ++v) {
        const Float4 next = gain[v] + delta[v];
        const Float4 even = __builtin_shufflevector(gain[v], next, 0, 1, 4, 5);
        const Float4 odd = __builtin_shufflevector(gain[v], next, 2, 3, 6, 7);
        std::memcpy(chain[2 * v] + 2 * k, &even, sizeof even);
        std::memcpy(chain[2 * v + 1] + 2 * k, &odd, sizeof odd);
        gain[v] = next + delta[v];
      }
    }
  }
}

void Mixer::mixVoices(float* buffer, int frames) {
  if (frames < 1) return;
  prepareRampGains(frames);
  for (int i = 0; i < VOICE_SLOT_COUNT; ++i) {
    VoiceSlot& voice = voiceSlots[static_cast<std::size_t>(i)];
    if (voice.sample) mixSlot(i, buffer, frames);
  }
}

void Mixer::mixSlot(int slotIndex, float* out, int remaining) {
  VoiceSlot& voice = voiceSlots[static_cast<std::size_t>(slotIndex)];
  const XmSample& sample = *voice.sample;
  const std::int16_t* data = sample.data.data();
  const std::size_t available = sample.data.size();
  const Position loopStart = Position{sample.loopStart} << 32;
  const Position loopEnd = Position{sample.loopEnd()} << 32;
  const Position loopLength = loopEnd - loopStart;
  const Position step = (Position{voice.stepInteger} << 32) | voice.stepFraction;
  Position position = (Position{voice.position} << 32) | voice.fraction;
  // The gains worked out for this slot's ramp (prepareRampGains), and how
  // many of them the passes so far used.
  int chained = rampChainFrames[static_cast<std::size_t>(slotIndex)];
  int rampDone = 0;

  while (remaining > 0) {
    const bool forward = voice.direction != 2;
    std::uint64_t boundary =
        forward ? framesToEnd(position, loopEnd, step) : framesBelowStart(position, loopStart, step);
    int pass = boundary < static_cast<std::uint64_t>(remaining) ? static_cast<int>(boundary) : remaining;

    const bool continuing = voice.rampFramesLeft != 0 && voice.targetLeft == voice.rampTargetLeft &&
                            voice.targetRight == voice.rampTargetRight;
    const bool ramp = setUpRamp(voice);
    if (ramp && !continuing) chained = -1;  // a ramp the chains were not worked out for
    if (ramp && pass > voice.rampFramesLeft) pass = voice.rampFramesLeft;

    const Position passStart = position;
    if (pass > 0) {
      // Reads happen at the position with its lowest bit cleared, every
      // frame `stride` apart (see readStride); the position after the pass
      // is the next read position plus the step's lowest bit.
      const Position stride = forward ? readStride(step, true) : Position{0} - readStride(step, false);
      const Position read = position & ~Position{1};
      position = read + static_cast<Position>(pass) * stride + (step & 1);
      if (ramp) {
        float gainLeft = voice.rampGainLeft;
        float gainRight = voice.rampGainRight;
        const std::size_t chainFloats = this->chainFloats();
        if (chained >= 0 && rampDone + pass <= chained) {
          const float* chain = rampChains.data() + static_cast<std::size_t>(slotIndex) * chainFloats + 2 * rampDone;
          mixFrames(data, available, read, stride, out, pass, chain, true);
          gainLeft = chain[2 * pass];
          gainRight = chain[2 * pass + 1];
          rampDone += pass;
        } else {
          const float deltaLeft = voice.rampDeltaLeft, deltaRight = voice.rampDeltaRight;
          // The gains grow by their deltas after every frame, one float
          // addition at a time: worked out ahead of the mixing, a run at a time.
          float gains[2 * RUN_FRAMES];
          Position runRead = read;
          for (int done = 0; done < pass;) {
            const int run = pass - done < RUN_FRAMES ? pass - done : RUN_FRAMES;
            for (int k = 0; k < run; ++k) {
              gains[2 * k] = gainLeft;
              gains[2 * k + 1] = gainRight;
              gainLeft += deltaLeft;
              gainRight += deltaRight;
            }
            mixFrames(data, available, runRead, stride, out + 2 * done, run, gains, true);
            runRead += static_cast<Position>(run) * stride;
            done += run;
          }
        }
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
      } else if (voice.targetLeft != 0 || voice.targetRight != 0) {
        // A silent voice (a handed-off note after its ramp) only moves.
        const float gains[2] = {static_cast<float>(voice.targetLeft) / 255.0f,
                                static_cast<float>(voice.targetRight) / 255.0f};
        mixFrames(data, available, read, stride, out, pass, gains, false);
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
  constexpr float HIGHEST = 32767.0f, LOWEST = -32768.0f;
  const int count = 2 * frames;
  int i = 0;
  // Eight at a time with the same operations as the scalar loop below (the
  // limits written as minimum and maximum, the same for numbers).
  using Short8 = std::int16_t __attribute__((vector_size(16)));
  const Float4 highest = {HIGHEST, HIGHEST, HIGHEST, HIGHEST}, lowest = {LOWEST, LOWEST, LOWEST, LOWEST};
  const Float4 rounder = {ROUNDER, ROUNDER, ROUNDER, ROUNDER};
  auto convert = [&](const float* at) {
    Float4 value;
    std::memcpy(&value, at, sizeof value);
    value = reinterpret_cast<Float4>(reinterpret_cast<Int4>(value) & (value == value));  // NaN to 0
    value = value < highest ? value : highest;
    value = value > lowest ? value : lowest;
    return __builtin_convertvector((value + rounder) - rounder, Int4);
  };
#if defined(__SSE2__)
  // The same with SSE2, which every x86-64 processor has: minimum and maximum
  // are the comparisons written above, and the results, already limited to
  // 16 bits, pack unchanged.
  const __m128 highestSse = _mm_set1_ps(HIGHEST), lowestSse = _mm_set1_ps(LOWEST), rounderSse = _mm_set1_ps(ROUNDER);
  auto convertSse = [&](const float* at) {
    __m128 value = _mm_loadu_ps(at);
    value = _mm_and_ps(value, _mm_cmpeq_ps(value, value));  // NaN to 0
    value = _mm_min_ps(value, highestSse);                  // value < highest ? value : highest
    value = _mm_max_ps(value, lowestSse);                   // value > lowest ? value : lowest
    return _mm_cvttps_epi32(_mm_sub_ps(_mm_add_ps(value, rounderSse), rounderSse));
  };
  for (; i + 8 <= count; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(convertSse(in + i), convertSse(in + i + 4)));
#endif
  for (; i + 8 <= count; i += 8) {
    // The low halves of the eight 32-bit results (all within 16 bits).
    Short8 low = reinterpret_cast<Short8>(convert(in + i)), high = reinterpret_cast<Short8>(convert(in + i + 4));
    Short8 pcm = __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14);
    std::memcpy(out + i, &pcm, sizeof pcm);
  }
  for (; i < count; ++i) {
    float value = in[i];
    if (value != value) value = 0.0f;  // never produced by the mixer; keeps the cast defined
    value = value > HIGHEST ? HIGHEST : value;
    value = value < LOWEST ? LOWEST : value;
    out[i] = static_cast<std::int16_t>((value + ROUNDER) - ROUNDER);
  }
}
