// What the sequencer needs of the music: start-up, start and stop, and the
// song position now heard. The live player (music/player/music_player.h) and
// the offline capture's music both are one.
#pragma once

#include "music/song_position.h"

class MusicSource {
 public:
  virtual ~MusicSource() = default;
  virtual bool init() = 0;                  // false: no sound output
  virtual bool load(const char* name) = 0;  // the module of that resource name
  virtual void play() = 0;                  // from order 0, row 0
  virtual void stop() = 0;                  // harmless when init or load failed
  virtual int order() = 0;                  // 0 before play; the last heard after stop
  virtual int row() = 0;
};
