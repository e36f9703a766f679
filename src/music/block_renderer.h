// Renders a song block by block without any device: ticks fall exactly on
// their frame whatever the block size, so 884-frame blocks give the same sound
// as one long render. Used by the live output thread, capture and xmrender.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "music/replay.h"
#include "music/song_position.h"

// What the live output thread asks of a song (music/player/wave_output.h).
// Between the output's playSong and stopSong only its thread calls it.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  // Back to order 0, row 0: replay state, tempo and voices as at the start.
  virtual void reset() = 0;
  // Mixes the next `frames` frames as interleaved 16-bit stereo (first sample
  // left) and returns the order and row (each 0..255) reached at the end of
  // them. Ticks fall on exact frames whatever the block boundaries.
  virtual SongPosition renderBlock(std::int16_t* interleavedStereo, int frames) = 0;
};

// What the observer learns about each tick, right after it ran.
struct TickEvent {
  std::int64_t frame = 0;  // output frame at which the tick's sound begins
  bool rowStart = false;   // the tick started a row
  int order = 0;           // the order and row whose cells the tick played
  int row = 0;
};

class BlockRenderer : public BlockSource {
 public:
  // The song must outlive the renderer; it is only read.
  explicit BlockRenderer(const XmSong& song, int rate = OUTPUT_RATE);

  // Playback start: the replay reset (position, speed, tempo, channels, voices)
  // and the frame counter back to 0.
  void reset() override;

  // Mixes `frames` interleaved stereo frames (left first) of the song: runs a
  // tick whenever samplesPerTick frames have passed, mixes between ticks and
  // converts to 16-bit once. Returns the order and row reached at the end.
  SongPosition renderBlock(std::int16_t* interleavedStereo, int frames) override;
  // The same into floats (units of 16-bit values, unclipped); the buffer is
  // overwritten.
  SongPosition renderBlock(float* interleavedStereo, int frames);

  // Called after every tick (for timelines and loop detection); may be empty.
  void setTickObserver(std::function<void(const TickEvent&)> observer) { tickObserver = std::move(observer); }

  std::int64_t framesRendered() const { return frameCounter; }
  XmReplay& replay() { return player; }
  const XmSong& song() const { return player.song(); }

 private:
  XmReplay player;
  std::vector<float> mixBuffer;
  std::int64_t frameCounter = 0;
  int framesToNextTick = 0;  // output frames left until the next tick runs
  std::function<void(const TickEvent&)> tickObserver;
};
