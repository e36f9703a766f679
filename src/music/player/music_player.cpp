/*
 * Implements MusicPlayer by passing each MusicSource call to a WaveOutput that runs on the owned
 * device. init installs the resource-backed file callbacks before opening the device. load swaps
 * in a new song and its BlockRenderer. The position queries read whatever block the output last
 * heard.
 */
#include "music/player/music_player.h"

#include "platform/resources.h"

MusicPlayer::MusicPlayer() : MusicPlayer(platform::createSystemAudioDevice(), &platform::findResource) {}

MusicPlayer::MusicPlayer(std::unique_ptr<platform::AudioDevice> audioDevice, MemoryBlockLookup moduleLookup)
    : modules(moduleLookup), device(std::move(audioDevice)), output(*device) {}

MusicPlayer::~MusicPlayer() = default;

bool MusicPlayer::init() {
  setMemoryBlockLookup(modules);
  setFileCallbacks(memoryOpen, memoryClose, memoryRead, memorySeek, memoryTell);
  if (!fileCallbacksRegistered()) return false;
  return output.openDevice(OUTPUT_RATE);
}

bool MusicPlayer::load(const char* name) {
  // A song being replaced must not be playing.
  if (renderer) output.stopSong(renderer.get());
  // The old renderer is stopped and destroyed before `song` is reassigned, because the renderer
  // was constructed from that song.
  renderer.reset();
  song = loadSong(name);
  if (!song) return false;
  renderer = std::make_unique<BlockRenderer>(*song, OUTPUT_RATE);
  return true;
}

void MusicPlayer::play() {
  if (renderer) output.playSong(renderer.get());
}

void MusicPlayer::stop() {
  // With no song loaded, stopSong returns at once without touching the device. closeDevice still
  // runs, and it only ends the thread when the device was never opened.
  output.stopSong(renderer.get());
  output.closeDevice();
}

int MusicPlayer::order() { return output.songOrder(renderer.get()); }

int MusicPlayer::row() { return output.songRow(renderer.get()); }

bool MusicPlayer::heard() { return output.songHeard(); }
