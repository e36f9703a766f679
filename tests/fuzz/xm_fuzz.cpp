// libFuzzer target: any bytes through the XM loader, then two seconds of
// replay and mixing in 884-frame blocks. Nothing may crash, hang or trip a
// sanitizer, whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "music/block_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  std::unique_ptr<XmSong> song = loadSong(std::span<const std::uint8_t>(data, size), &error);
  if (!song) return 0;
  BlockRenderer renderer(*song);
  std::vector<std::int16_t> pcm(2 * 884);
  for (int block = 0; block < 100; ++block) renderer.renderBlock(pcm.data(), 884);
  return 0;
}
