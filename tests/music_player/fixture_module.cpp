/*
 * Builds a small XM module in memory, serves it or a non-XM text by resource name, and renders the
 * same module offline through the block renderer for tests to compare against. findModule and
 * offlineRender both read the bytes cached by moduleBytes, so the offline render and whatever
 * loads "MODULE" start from identical data. offlineRender keeps one static result and rebuilds it
 * only when asked for more blocks than it holds.
 */
#include "fixture_module.h"

#include <cmath>
#include <memory>

#include "music/xm_song.h"
#include "xmwriter/xm_writer.h"

namespace fixture {
namespace {

// Two channels at speed 3 and 144 BPM (765 frames per tick, like the show's
// song), three orders of 16 rows, so the position moves every 2.6 blocks.
std::vector<std::uint8_t> buildModule() {
  xmwriter::Song song;
  song.name = "player fixture";
  song.channels = 2;
  song.speed = 3;
  song.bpm = 144;
  song.orders = {0, 1, 0};

  xmwriter::Sample tone;
  tone.name = "tone";
  // Four whole periods of a 50-frame sine fill the 200 frames, so the forward loop over all of
  // them repeats whole periods.
  for (int i = 0; i < 200; ++i) tone.frames.push_back(static_cast<int>(12000.0 * std::sin(i * 2.0 * M_PI / 50.0)));
  tone.loop = xmwriter::Loop::Forward;
  tone.loopStart = 0;
  tone.loopLength = 200;
  xmwriter::Sample buzz;
  buzz.name = "buzz";
  for (int i = 0; i < 64; ++i) buzz.frames.push_back(i < 32 ? 9000 : -9000);
  buzz.loop = xmwriter::Loop::PingPong;
  buzz.loopStart = 8;
  buzz.loopLength = 48;
  buzz.panning = 40;
  song.instruments = {xmwriter::singleSampleInstrument(tone), xmwriter::singleSampleInstrument(buzz)};

  for (int p = 0; p < 2; ++p) {
    xmwriter::Pattern pattern;
    pattern.rows = 16;
    for (int row = 0; row < 16; row += 2) {
      xmwriter::Cell& lead = pattern.at(row, 0, song.channels);
      // Notes stay within one octave above 49; row 2 of pattern 1 gives 49 + (6 + 5) % 12 = 60.
      lead.note = static_cast<std::uint8_t>(49 + (row * 3 + p * 5) % 12);
      lead.instrument = 1;
      if (row % 4 == 0) {
        xmwriter::Cell& bass = pattern.at(row + 1, 1, song.channels);
        bass.note = static_cast<std::uint8_t>(25 + p * 7 + row / 4);
        bass.instrument = 2;
        // Falls by one per row of the bass: row 0 gives 0x40, row 12 gives 0x34.
        bass.volume = static_cast<std::uint8_t>(0x10 + 48 - row);  // volume column: set volume
      }
    }
    song.patterns.push_back(pattern);
  }
  return xmwriter::writeXm(song);
}

const std::vector<std::uint8_t>& moduleBytes() {
  // A function-local static is built on the first call only, so the spans that findModule returns
  // keep pointing at live bytes.
  static const std::vector<std::uint8_t> bytes = buildModule();
  return bytes;
}

// The span taken from this array also covers the string's terminating null.
const std::uint8_t FOREIGN_BYTES[] = "This is a text file and no Extended Module at all, long enough to read a header.";

}  // namespace

std::span<const std::uint8_t> findModule(std::string_view name) {
  if (name == "MODULE") return moduleBytes();
  if (name == "FOREIGN") return FOREIGN_BYTES;
  return {};
}

const OfflineRender& offlineRender(int count) {
  static OfflineRender render;
  // A larger count discards the cached render and renders from the start, so references returned
  // earlier now see the longer contents.
  if (static_cast<int>(render.blocks.size()) >= count) return render;
  render = {};
  std::unique_ptr<XmSong> song = loadSong(moduleBytes());
  // A failed load leaves the render empty, and a later call tries again because zero blocks is
  // below any positive count.
  if (!song) return render;
  BlockRenderer renderer(*song, OUTPUT_RATE);
  renderer.reset();
  for (int i = 0; i < count; ++i) {
    std::vector<std::int16_t> block(OUTPUT_BLOCK_FRAMES * 2);
    // renderBlock returns where the song stands at the end of the block, stored beside that block.
    render.positions.push_back(renderer.renderBlock(block.data(), OUTPUT_BLOCK_FRAMES));
    render.blocks.push_back(std::move(block));
  }
  return render;
}

}  // namespace fixture
