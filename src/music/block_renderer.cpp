/*
 * Renders song frames in blocks of any size, carrying the frames left until the next tick from one
 * call to the next so each tick runs on its exact frame. The float overload does the work; the
 * 16-bit overload mixes into mixBuffer and converts once.
 */
#include "music/block_renderer.h"

#include <algorithm>

BlockRenderer::BlockRenderer(const XmSong& song, int rate) : player(song, rate) {}

void BlockRenderer::reset() {
  player.reset();
  frameCounter = 0;
  framesToNextTick = 0;
}

SongPosition BlockRenderer::renderBlock(float* buffer, int frames) {
  const XmPlayState& state = player.state();
  if (frames < 1) return {state.order, state.row};
  // mixVoices adds into the buffer, so it is zeroed first.
  std::fill(buffer, buffer + 2 * static_cast<std::size_t>(frames), 0.0f);
  int left = framesToNextTick;
  int done = 0;
  while (done < frames) {
    if (left <= 0) {
      // Read before processTick, which advances the tick counter.
      bool rowStart = state.tick == 0;
      player.processTick();
      // Read after the tick, so a tempo change made by it sets its own length.
      left = state.samplesPerTick;
      if (tickObserver) tickObserver(TickEvent{frameCounter + done, rowStart, state.order, player.playingRow()});
    }
    int n = std::min(left, frames - done);
    player.mixer().mixVoices(buffer + 2 * static_cast<std::size_t>(done), n);
    done += n;
    left -= n;
  }
  // The remainder carries over, so a tick falling inside the next block runs at its exact frame.
  framesToNextTick = left;
  frameCounter += frames;
  return {state.order, state.row};
}

SongPosition BlockRenderer::renderBlock(std::int16_t* interleavedStereo, int frames) {
  if (frames < 1) return {player.state().order, player.state().row};
  mixBuffer.resize(2 * static_cast<std::size_t>(frames));
  SongPosition position = renderBlock(mixBuffer.data(), frames);
  Mixer::convertBlock(interleavedStereo, mixBuffer.data(), frames);
  return position;
}
