#include "music/mixer_avx2.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(TE_SANITIZE_BUILD)

#include <immintrin.h>

#include <cstring>

namespace {

constexpr float FRACTION_SCALE = 1.0f / 2147483648.0f;  // 2^-31

// Only AVX2 is enabled here, not FMA: a multiply and an add stay two roundings.
// Returns the groups mixed: all of them, or with WINDOW (steps of at most
// two frames either way) those before the first whose window would reach
// past the `available` frames of data.
template <bool PER_FRAME, bool WINDOW>
__attribute__((target("avx2"))) int mixEights(const std::int16_t* data, std::size_t available, std::uint64_t read,
                                              std::uint64_t stride, float* out, int groups, const float* gains) {
  // 32.32 read positions of frames 0..3 and 4..7, in 64-bit lanes, and their
  // fractions in 32-bit lanes, frames 0..7 in order (all wrapping).
  long long position[8];
  int fraction[8];
  for (int k = 0; k < 8; ++k) {
    const std::uint64_t at = read + static_cast<std::uint64_t>(k) * stride;
    position[k] = static_cast<long long>(at);
    fraction[k] = static_cast<int>(static_cast<std::uint32_t>(at));
  }
  __m256i positionsLow = _mm256_set_epi64x(position[3], position[2], position[1], position[0]);
  __m256i positionsHigh = _mm256_set_epi64x(position[7], position[6], position[5], position[4]);
  const __m256i positionAdvance = _mm256_set1_epi64x(static_cast<long long>(8 * stride));
  __m256i fractions = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fraction));
  const __m256i fractionAdvance = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(8 * stride)));
  const __m256 scale = _mm256_set1_ps(FRACTION_SCALE);
  const __m256 steady = _mm256_setr_ps(gains[0], gains[1], gains[0], gains[1], gains[0], gains[1], gains[0], gains[1]);
  const bool forward = stride < (std::uint64_t{1} << 63);
  for (int g = 0; g < groups; ++g) {
    // data[i] in the low half of each word, data[i + 1] in the high half.
    __m256i pairs;
    if constexpr (WINDOW) {
      // The eight frames read data[base .. base + 15] at most (the lowest
      // index is the first frame's going forward, the last one's going
      // backward): two loads of that window, one word apart, hold every
      // pair, at word (i - base) / 2 of the first when i - base is even and
      // of the second when it is odd.
      const std::uint64_t lowest = forward ? read : read + 7 * stride;
      const std::size_t base = static_cast<std::uint32_t>(lowest >> 32);
      if (base + 17 > available) return g;
      const __m256i high = _mm256_castps_si256(
          _mm256_shuffle_ps(_mm256_castsi256_ps(positionsLow), _mm256_castsi256_ps(positionsHigh), 0xDD));
      const __m256i offsets =
          _mm256_sub_epi32(_mm256_permute4x64_epi64(high, 0xD8), _mm256_set1_epi32(static_cast<int>(base)));
      const __m256i words = _mm256_srli_epi32(offsets, 1);
      const __m256i even = _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + base)), words);
      const __m256i odd = _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + base + 1)), words);
      pairs = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(even), _mm256_castsi256_ps(odd),
                                                   _mm256_castsi256_ps(_mm256_slli_epi32(offsets, 31))));
      read += 8 * stride;
    } else {
      int pair[8];
      for (int lane = 0; lane < 8; ++lane) {
        std::memcpy(&pair[lane], data + static_cast<std::uint32_t>(read >> 32), sizeof pair[lane]);
        read += stride;
      }
      pairs = _mm256_setr_epi32(pair[0], pair[1], pair[2], pair[3], pair[4], pair[5], pair[6], pair[7]);
    }
    __m256 a = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16));
    __m256 b = _mm256_cvtepi32_ps(_mm256_srai_epi32(pairs, 16));
    __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fractions, 1)), scale);
    __m256 y = _mm256_add_ps(a, _mm256_mul_ps(t, _mm256_sub_ps(b, a)));
    // Each value twice, for the left and the right sample of its frame.
    __m256 low = _mm256_unpacklo_ps(y, y);   // y0 y0 y1 y1 | y4 y4 y5 y5
    __m256 upper = _mm256_unpackhi_ps(y, y);  // y2 y2 y3 y3 | y6 y6 y7 y7
    __m256 first = _mm256_permute2f128_ps(low, upper, 0x20);
    __m256 second = _mm256_permute2f128_ps(low, upper, 0x31);
    __m256 gainsFirst = steady, gainsSecond = steady;
    if constexpr (PER_FRAME) {
      gainsFirst = _mm256_loadu_ps(gains + 16 * g);
      gainsSecond = _mm256_loadu_ps(gains + 16 * g + 8);
    }
    float* at = out + 16 * g;
    _mm256_storeu_ps(at, _mm256_add_ps(_mm256_loadu_ps(at), _mm256_mul_ps(first, gainsFirst)));
    _mm256_storeu_ps(at + 8, _mm256_add_ps(_mm256_loadu_ps(at + 8), _mm256_mul_ps(second, gainsSecond)));
    positionsLow = _mm256_add_epi64(positionsLow, positionAdvance);
    positionsHigh = _mm256_add_epi64(positionsHigh, positionAdvance);
    fractions = _mm256_add_epi32(fractions, fractionAdvance);
  }
  return groups;
}

}  // namespace

bool mixFramesAvx2Available() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

int mixFramesAvx2(const std::int16_t* data, std::size_t available, std::uint64_t read, std::uint64_t stride,
                  float* out, int frames, const float* gains, bool perFrame) {
  const int groups = frames / 8;
  if (groups == 0) return 0;
  // Reads move one way within a run, so its first and last frames bound them.
  constexpr std::uint64_t INDEX_LIMIT = 0x7FFFFFFF;
  const std::uint64_t last = read + static_cast<std::uint64_t>(8 * groups - 1) * stride;
  if ((read >> 32) >= INDEX_LIMIT || (last >> 32) >= INDEX_LIMIT) return 0;
  constexpr std::uint64_t TWO_FRAMES = std::uint64_t{2} << 32;
  const bool window = stride <= TWO_FRAMES || std::uint64_t{0} - stride <= TWO_FRAMES;
  int done = 0;
  if (window) {
    done = perFrame ? mixEights<true, true>(data, available, read, stride, out, groups, gains)
                    : mixEights<false, true>(data, available, read, stride, out, groups, gains);
  } else {
    done = perFrame ? mixEights<true, false>(data, available, read, stride, out, groups, gains)
                    : mixEights<false, false>(data, available, read, stride, out, groups, gains);
  }
  return 8 * done;
}

#else

bool mixFramesAvx2Available() { return false; }

int mixFramesAvx2(const std::int16_t*, std::size_t, std::uint64_t, std::uint64_t, float*, int, const float*, bool) {
  return 0;
}

#endif
