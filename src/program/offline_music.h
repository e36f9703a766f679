// The music of an offline capture: the same engine and block renderer as
// live play, run in step with the frame clock instead of a sound device.
// order() and row() report, for show time t, what the live player reports
// then: the position recorded at the end of block
// floor(t * OUTPUT_RATE / OUTPUT_BLOCK_FRAMES),
// the block being heard. The mixed sound is kept for the capture's audio track.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/music_source.h"
#include "shell/perf_timer.h"

// The capture's clock: the driver sets the time of frame k (k / fps) before
// each tick, and both readings of the tick return it.
class FrameClock : public ShowClock {
 public:
  double now = 0.0;
  void restart(double offsetSeconds) override { now = offsetSeconds; }
  double elapsed() override { return now; }
};

class OfflineMusic : public MusicSource {
 public:
  OfflineMusic();
  ~OfflineMusic() override;

  bool init() override { return true; }  // no device
  bool load(const char* name) override;
  void play() override;
  void stop() override;
  int order() override;
  int row() override;

  // Mixes every block up to the one heard at time seconds (not past a stop).
  void advanceTo(double seconds);

  // Interleaved stereo samples from time 0; after stop() they end at the stop.
  const std::vector<std::int16_t>& samples() const { return sound; }
  bool stopped() const { return hasStopped; }
  const std::string& loadError() const { return error; }

 private:
  struct Engine;
  std::unique_ptr<Engine> engine;
  std::vector<std::int16_t> sound;
  std::vector<SongPosition> blockPositions;  // position at the end of each mixed block
  SongPosition heard;                        // what order()/row() report
  double now = 0.0;
  bool playing = false;
  bool hasStopped = false;
  std::string error;
};
