// libFuzzer target: any bytes through the XM loader, which must stay within
// its memory bound (loadMemoryBound), then replay and mixing (input_play.h)
// once on the portable mixing loop and once on the AVX2 loop where the
// processor has it: nothing may crash, hang or trip a sanitizer whatever the
// file holds, and both loops must give the same sound bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "input_play.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  InputPlay portable = playInput(bytes, MixKernel::Portable);
  if (portable.loadPeak > static_cast<std::int64_t>(portable.loadBound)) {
    std::fprintf(stderr, "loading %zu bytes took %lld bytes of memory, more than the bound %llu\n", size,
                 static_cast<long long>(portable.loadPeak), static_cast<unsigned long long>(portable.loadBound));
    std::abort();
  }
  if (!portable.loaded || !Mixer::kernelAvailable(MixKernel::Avx2)) return 0;
  InputPlay avx2 = playInput(bytes, MixKernel::Avx2);
  if (avx2.soundDigest != portable.soundDigest) {
    std::fprintf(stderr, "the AVX2 and the portable mixing loops gave different sound\n");
    std::abort();
  }
  return 0;
}
