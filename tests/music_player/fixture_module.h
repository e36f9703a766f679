// A small two-channel module for the player tests, served by name the way the
// program's resource table serves "MODULE", and the same module rendered
// offline in 884-frame blocks for comparison.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "music/block_renderer.h"

namespace fixture {

// "MODULE": the fixture song; "FOREIGN": bytes that are not an XM module;
// any other name: empty, like an unknown resource.
std::span<const std::uint8_t> findModule(std::string_view name);

struct OfflineRender {
  std::vector<std::vector<std::int16_t>> blocks;  // interleaved stereo, OUTPUT_BLOCK_FRAMES frames each
  std::vector<SongPosition> positions;            // reached at the end of each block
};
// The first `count` blocks of "MODULE" through the block renderer alone.
const OfflineRender& offlineRender(int count);

}  // namespace fixture
