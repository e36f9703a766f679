// Small modules for the music tests, built with the XM writer: one channel
// pattern grids, a constant or ramp sample, and helpers that load and step them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "music/block_renderer.h"
#include "music/replay.h"
#include "music/xm_song.h"
#include "xmwriter/xm_writer.h"

namespace fixtures {

// Names parameterised cases after their `name` field.
struct CaseName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& testCase) const {
    return testCase.param.name;
  }
};

// A 16-bit sample of `length` frames, every frame `value`.
inline xmwriter::Sample constantSample(int length, int value = 1000) {
  xmwriter::Sample sample;
  sample.frames.assign(static_cast<std::size_t>(length), value);
  return sample;
}

// A 16-bit sample whose frame i is i * scale (so a voice's position can be read off its output).
inline xmwriter::Sample rampSample(int length, int scale = 1) {
  xmwriter::Sample sample;
  for (int i = 0; i < length; ++i) sample.frames.push_back(i * scale);
  return sample;
}

// A song with `channels` channels, one 64-row pattern, one instrument whose
// only sample is `sample`, speed 3, 125 BPM, linear frequencies.
inline xmwriter::Song basicSong(xmwriter::Sample sample = constantSample(1000), int channels = 1) {
  xmwriter::Song song;
  song.channels = channels;
  song.speed = 3;
  song.bpm = 125;
  song.orders = {0};
  song.patterns.resize(1);
  song.instruments.push_back(xmwriter::singleSampleInstrument(std::move(sample)));
  return song;
}

inline xmwriter::Cell& cell(xmwriter::Song& song, int pattern, int row, int channel) {
  return song.patterns[static_cast<std::size_t>(pattern)].at(row, channel, song.channels);
}

inline std::unique_ptr<XmSong> load(const xmwriter::Song& song, std::string* error = nullptr) {
  std::vector<std::uint8_t> bytes = xmwriter::writeXm(song);
  return loadSong(std::span<const std::uint8_t>(bytes), error);
}

inline std::unique_ptr<XmSong> loadBytes(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr) {
  return loadSong(std::span<const std::uint8_t>(bytes), error);
}

// A loaded song with a replay that has been reset and is ready for its first tick.
struct Player {
  explicit Player(const xmwriter::Song& written) : song(load(written)), replay(*song) {}
  void ticks(int count) {
    for (int i = 0; i < count; ++i) replay.processTick();
  }
  const XmChannel& channel(int k = 0) const { return replay.channel(k); }
  VoiceSlot& voice(int k = 0) { return replay.mixer().slot(replay.channel(k).voice); }
  // The voice step in frames per output frame.
  double step(int k = 0) {
    VoiceSlot& v = voice(k);
    return v.stepInteger + v.stepFraction / 4294967296.0;
  }

  std::unique_ptr<XmSong> song;
  XmReplay replay;
};

}  // namespace fixtures
