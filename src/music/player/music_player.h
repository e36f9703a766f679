// The program's music: initialises sound output, loads the module stored in
// the program's resources, plays it from its own output thread and reports
// the order and row now heard, which time the scenes.
#pragma once

#include <memory>

#include "music/block_renderer.h"
#include "music/music_source.h"
#include "music/player/wave_output.h"
#include "music/song_file.h"
#include "music/xm_song.h"

class MusicPlayer : public MusicSource {
 public:
  // The machine's sound device; modules come from the program's resource table.
  MusicPlayer();
  // Another device and another source of named module bytes (tests, tools).
  MusicPlayer(std::unique_ptr<platform::AudioDevice> device, MemoryBlockLookup modules);
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;
  ~MusicPlayer() override;  // ends any playback first; the song goes with the object

  // Registers the memory file callbacks and opens the output at OUTPUT_RATE.
  // False when sound is unavailable.
  bool init() override;
  // Loads the module of that resource name ("MODULE"). False when it is
  // missing or not a playable XM module.
  bool load(const char* name) override;
  // From order 0, row 0; runs on its own. Does nothing without a song.
  void play() override;
  // Ends playback and closes the output. Harmless when init or load failed
  // or never ran.
  void stop() override;
  // The order (0..255) and row (0..255) now heard: 0 without a song and
  // before play, the last heard values after stop.
  int order() override;
  int row() override;
  // Whether any of the song has been heard since play: false before play,
  // after stop and while the device has yet to sound its first frame.
  bool heard();

 private:
  MemoryBlockLookup modules;
  // Declared so that the output (and its thread) goes first, then what it plays.
  std::unique_ptr<platform::AudioDevice> device;
  std::unique_ptr<XmSong> song;             // null until load succeeds
  std::unique_ptr<BlockRenderer> renderer;  // plays `song`; what the output thread mixes
  WaveOutput output;
};
