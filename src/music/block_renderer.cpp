#include "music/block_renderer.h"

#include <algorithm>

BlockRenderer::BlockRenderer(XmSong& song, int rate) : player(song, rate) {}

void BlockRenderer::reset() {
  player.reset();
  frameCounter = 0;
}

SongPosition BlockRenderer::renderBlock(float* buffer, int frames) {
  XmSong& song = player.song();
  if (frames < 1) return {song.order, song.row};
  std::fill(buffer, buffer + 2 * static_cast<std::size_t>(frames), 0.0f);
  int left = song.samplesToNextTick;
  int done = 0;
  while (done < frames) {
    if (left <= 0) {
      bool rowStart = song.tick == 0;
      player.processTick();
      // Read after the tick, so a tempo change made by it sets its own length.
      left = song.samplesPerTick;
      if (tickObserver) tickObserver(TickEvent{frameCounter + done, rowStart, song.order, player.playingRow()});
    }
    int n = std::min(left, frames - done);
    player.mixer().mixVoices(buffer + 2 * static_cast<std::size_t>(done), n);
    done += n;
    left -= n;
  }
  song.samplesToNextTick = left;
  frameCounter += frames;
  return {song.order, song.row};
}

SongPosition BlockRenderer::renderBlock(std::int16_t* interleavedStereo, int frames) {
  if (frames < 1) return {player.song().order, player.song().row};
  mixBuffer.resize(2 * static_cast<std::size_t>(frames));
  SongPosition position = renderBlock(mixBuffer.data(), frames);
  Mixer::convertBlock(interleavedStereo, mixBuffer.data(), frames);
  return position;
}
