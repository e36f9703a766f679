// Renders a song block by block without any device: ticks fall exactly on
// their frame whatever the block size, so 884-frame blocks give the same sound
// as one long render. Used by the live output thread, capture and xmrender.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "music/replay.h"

struct SongPosition {
  int order = 0;
  int row = 0;
};

// What the observer learns about each tick, right after it ran.
struct TickEvent {
  std::int64_t frame = 0;  // output frame at which the tick's sound begins
  bool rowStart = false;   // the tick started a row
  int order = 0;           // the order and row whose cells the tick played
  int row = 0;
};

class BlockRenderer {
 public:
  explicit BlockRenderer(XmSong& song, int rate = 44100);

  // Playback start: the replay reset (position, speed, tempo, channels, voices)
  // and the frame counter back to 0.
  void reset();

  // Mixes `frames` interleaved stereo frames (left first) of the song: runs a
  // tick whenever samplesPerTick frames have passed, mixes between ticks and
  // converts to 16-bit once. Returns the order and row reached at the end.
  SongPosition renderBlock(std::int16_t* interleavedStereo, int frames);
  // The same into floats (units of 16-bit values, unclipped); the buffer is
  // overwritten.
  SongPosition renderBlock(float* interleavedStereo, int frames);

  // Called after every tick (for timelines and loop detection); may be empty.
  void setTickObserver(std::function<void(const TickEvent&)> observer) { tickObserver = std::move(observer); }

  std::int64_t framesRendered() const { return frameCounter; }
  XmReplay& replay() { return player; }
  XmSong& song() { return player.song(); }

 private:
  XmReplay player;
  std::vector<float> mixBuffer;
  std::int64_t frameCounter = 0;
  std::function<void(const TickEvent&)> tickObserver;
};
