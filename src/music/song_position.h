// The song position the music reports and the output format it is mixed in,
// shared by the live player, the offline capture and the sequencer that
// times the scenes by the position heard.
#pragma once

// Where a song is: order 0..255 (the index into the order table) and row
// 0..255 of that order's pattern.
struct SongPosition {
  int order = 0;
  int row = 0;
};

// Output frames per second, 16-bit stereo.
constexpr int OUTPUT_RATE = 44100;  // Hz

// Frames in one output block, the unit in which the song is mixed and its
// position recorded: 20 ms at OUTPUT_RATE plus 3, rounded down to a multiple
// of 4 (884, not 882; see blockLayout in music/player/wave_output.h). The
// position heard changes once a block.
constexpr int OUTPUT_BLOCK_FRAMES = (OUTPUT_RATE * 20 / 1000 + 3) & ~3;
static_assert(OUTPUT_BLOCK_FRAMES == 884);
