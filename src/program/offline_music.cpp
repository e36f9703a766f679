/*
 * Mixes the song for an offline capture, block by block as the frame clock advances, with no sound
 * device. load builds the song and its block renderer; play resets them and mixes the first block;
 * each advanceTo mixes the blocks up to the one heard at that time and records the song position
 * reported then. stop trims the kept sound to the stop time.
 */
#include "program/offline_music.h"

#include <cmath>

#include "music/block_renderer.h"
#include "music/xm_song.h"
#include "platform/resources.h"

struct OfflineMusic::Engine {
  std::unique_ptr<XmSong> song;
  std::unique_ptr<BlockRenderer> renderer;
};

OfflineMusic::OfflineMusic() : engine(std::make_unique<Engine>()) {}

OfflineMusic::~OfflineMusic() = default;

bool OfflineMusic::load(const char* name) {
  engine->song = loadSong(platform::findResource(name), &error);
  if (!engine->song) return false;
  engine->renderer = std::make_unique<BlockRenderer>(*engine->song, OUTPUT_RATE);
  return true;
}

void OfflineMusic::play() {
  if (!engine->renderer) return;
  engine->renderer->reset();
  sound.clear();
  blockPositions.clear();
  playing = true;
  hasStopped = false;
  advanceTo(0.0);
}

void OfflineMusic::advanceTo(double seconds) {
  now = seconds;
  if (!playing) return;
  // The block being heard at this time, as the live ring plays them from time 0.
  auto heardBlock = static_cast<std::size_t>(std::floor(seconds * OUTPUT_RATE / OUTPUT_BLOCK_FRAMES));
  // Blocks are mixed in order and none is skipped, so a jump forward mixes every block in between,
  // while a time already covered mixes nothing.
  while (blockPositions.size() <= heardBlock) {
    std::size_t offset = sound.size();
    // Two samples per frame, as the sound is interleaved stereo.
    sound.resize(offset + OUTPUT_BLOCK_FRAMES * 2);
    SongPosition end = engine->renderer->renderBlock(sound.data() + offset, OUTPUT_BLOCK_FRAMES);
    blockPositions.push_back(end);
  }
  heard = blockPositions[heardBlock];
}

void OfflineMusic::stop() {
  if (!playing) return;
  playing = false;
  hasStopped = true;
  // The sound ends at the moment of the stop; the position stays the last one heard.
  auto endFrame = static_cast<std::size_t>(std::floor(now * OUTPUT_RATE));
  if (sound.size() > endFrame * 2) sound.resize(endFrame * 2);
}

int OfflineMusic::order() { return heard.order; }

int OfflineMusic::row() { return heard.row; }
