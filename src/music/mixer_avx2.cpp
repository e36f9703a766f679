#include "music/mixer_avx2.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

namespace {

constexpr float FRACTION_SCALE = 1.0f / 2147483648.0f;  // 2^-31

// Only AVX2 is enabled here, not FMA: a multiply and an add stay two roundings.
// Returns the frames mixed: the whole groups of eight, and with WINDOW (steps
// of at most two frames either way) all frames, but in both cases only up to
// the first group whose window would reach past the `available` frames of data.
//
// The eight frames of a group sit in the lanes in the order 0 1 4 5 | 2 3 6 7,
// so that duplicating each value for the left and the right sample (within
// each 128-bit half) gives frames 0..3 and 4..7 in order.
template <bool PER_FRAME, bool WINDOW>
__attribute__((target("avx2"))) int mixEights(const std::int16_t* data, std::size_t available, std::uint64_t read,
                                              std::uint64_t stride, float* out, int frames, const float* gains) {
  constexpr int LANE_FRAME[8] = {0, 1, 4, 5, 2, 3, 6, 7};
  // Per lane: the fraction of its frame's read position (advancing by 8
  // strides a group, wrapping) and, for the window, the 32.32 distance k *
  // stride of frame k from the group's first frame, split in its integer
  // part (taken relative to the lowest of the group) and its fraction.
  const bool forward = stride < (std::uint64_t{1} << 63);
  const std::int64_t lowestOffset = forward ? 0 : static_cast<std::int64_t>(7 * stride) >> 32;
  int fraction[8], wholeFrames[8], partFrames[8];
  for (int lane = 0; lane < 8; ++lane) {
    const std::uint64_t distance = static_cast<std::uint64_t>(LANE_FRAME[lane]) * stride;
    fraction[lane] = static_cast<int>(static_cast<std::uint32_t>(read + distance));
    // One more than the integer part: a lane whose fraction does not carry takes 1 off.
    wholeFrames[lane] = static_cast<int>((static_cast<std::int64_t>(distance) >> 32) - lowestOffset + 1);
    partFrames[lane] = static_cast<int>(static_cast<std::uint32_t>(distance));
  }
  __m256i fractions = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fraction));
  const __m256i whole = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wholeFrames));
  const __m256i part = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(partFrames));
  const __m256i fractionAdvance = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(8 * stride)));
  const __m256 scale = _mm256_set1_ps(FRACTION_SCALE);
  const __m256i first = _mm256_set1_epi32(0x00000001);                   // data[i]: 1 * low + 0 * high
  const __m256i rise = _mm256_set1_epi32(static_cast<int>(0x0001FFFF));  // data[i + 1] - data[i]: -1 * low + 1 * high
  const __m256 steady = _mm256_setr_ps(gains[0], gains[1], gains[0], gains[1], gains[0], gains[1], gains[0], gains[1]);
  // With the window, a last group of fewer than eight frames is mixed too
  // (its frames beyond the run read within the window, which is checked).
  const int fullGroups = frames / 8;
  const int groups = WINDOW ? (frames + 7) / 8 : fullGroups;
  for (int g = 0; g < groups; ++g) {
    // data[i] in the low half of each word, data[i + 1] in the high half.
    __m256i pairs;
    if constexpr (WINDOW) {
      // The eight frames read data[base .. base + 15] at most; two loads of
      // that window, one word apart, hold every pair, at word (i - base) / 2
      // of the first when i - base is even and of the second when it is odd.
      // i - base is the lane's whole distance, plus one where adding its
      // fraction to the group's first fraction carried (the lane's own
      // fraction then came out below the distance's).
      const std::size_t base = static_cast<std::uint32_t>(read >> 32) + static_cast<std::size_t>(lowestOffset);
      // (A base below frame 0 wraps to the top and stops here too.)
      if (available < 17 || base > available - 17) return 8 * g;
      const __m256i noCarry = _mm256_cmpeq_epi32(_mm256_max_epu32(fractions, part), fractions);
      const __m256i offsets = _mm256_add_epi32(whole, noCarry);
      const __m256i words = _mm256_srli_epi32(offsets, 1);
      const __m256i even =
          _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + base)), words);
      const __m256i odd =
          _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + base + 1)), words);
      pairs = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(even), _mm256_castsi256_ps(odd),
                                                   _mm256_castsi256_ps(_mm256_slli_epi32(offsets, 31))));
      read += 8 * stride;
    } else {
      int pair[8];
      for (int lane = 0; lane < 8; ++lane)
        std::memcpy(&pair[lane], data + static_cast<std::uint32_t>((read + LANE_FRAME[lane] * stride) >> 32),
                    sizeof pair[lane]);
      read += 8 * stride;
      pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair));
    }
    // a and b - a as whole numbers (exact, as their float difference is).
    __m256 a = _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, first));
    __m256 difference = _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, rise));
    __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fractions, 1)), scale);
    __m256 y = _mm256_add_ps(a, _mm256_mul_ps(t, difference));
    // Each value twice, for the left and the right sample of its frame.
    __m256 framesLow = _mm256_unpacklo_ps(y, y);   // y0 y0 y1 y1 | y2 y2 y3 y3
    __m256 framesHigh = _mm256_unpackhi_ps(y, y);  // y4 y4 y5 y5 | y6 y6 y7 y7
    __m256 gainsLow = steady, gainsHigh = steady;
    float* at = out + 16 * g;
    if (g == fullGroups) {
      // The last group holds fewer than eight frames of the run: only their
      // gains and output samples are touched.
      const __m256i rest = _mm256_set1_epi32(frames - 8 * g);
      const __m256i maskLow = _mm256_cmpgt_epi32(rest, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
      const __m256i maskHigh = _mm256_cmpgt_epi32(rest, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7));
      if constexpr (PER_FRAME) {
        gainsLow = _mm256_maskload_ps(gains + 16 * g, maskLow);
        gainsHigh = _mm256_maskload_ps(gains + 16 * g + 8, maskHigh);
      }
      _mm256_maskstore_ps(at, maskLow,
                          _mm256_add_ps(_mm256_maskload_ps(at, maskLow), _mm256_mul_ps(framesLow, gainsLow)));
      _mm256_maskstore_ps(at + 8, maskHigh,
                          _mm256_add_ps(_mm256_maskload_ps(at + 8, maskHigh), _mm256_mul_ps(framesHigh, gainsHigh)));
      return frames;
    }
    if constexpr (PER_FRAME) {
      gainsLow = _mm256_loadu_ps(gains + 16 * g);
      gainsHigh = _mm256_loadu_ps(gains + 16 * g + 8);
    }
    _mm256_storeu_ps(at, _mm256_add_ps(_mm256_loadu_ps(at), _mm256_mul_ps(framesLow, gainsLow)));
    _mm256_storeu_ps(at + 8, _mm256_add_ps(_mm256_loadu_ps(at + 8), _mm256_mul_ps(framesHigh, gainsHigh)));
    fractions = _mm256_add_epi32(fractions, fractionAdvance);
  }
  return 8 * fullGroups;
}

}  // namespace

bool mixFramesAvx2Available() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

int mixFramesAvx2(const std::int16_t* data, std::size_t available, std::uint64_t read, std::uint64_t stride, float* out,
                  int frames, const float* gains, bool perFrame) {
  if (frames < 1) return 0;
  // Reads move one way within a run, so its first and last frames bound them
  // (the last counted to the end of the last group of eight).
  constexpr std::uint64_t INDEX_LIMIT = 0x7FFFFFFF;
  const std::uint64_t last = read + static_cast<std::uint64_t>(8 * ((frames + 7) / 8) - 1) * stride;
  if ((read >> 32) >= INDEX_LIMIT || (last >> 32) >= INDEX_LIMIT) return 0;
  constexpr std::uint64_t TWO_FRAMES = std::uint64_t{2} << 32;
  if (stride <= TWO_FRAMES || std::uint64_t{0} - stride <= TWO_FRAMES)
    return perFrame ? mixEights<true, true>(data, available, read, stride, out, frames, gains)
                    : mixEights<false, true>(data, available, read, stride, out, frames, gains);
  return perFrame ? mixEights<true, false>(data, available, read, stride, out, frames, gains)
                  : mixEights<false, false>(data, available, read, stride, out, frames, gains);
}

#else

bool mixFramesAvx2Available() { return false; }

int mixFramesAvx2(const std::int16_t*, std::size_t, std::uint64_t, std::uint64_t, float*, int, const float*, bool) {
  return 0;
}

#endif
