// Replay + mixing speed in times real time: seconds of 44100 Hz stereo audio
// rendered per second of one core, on a 32-channel module made with the XM
// writer in which every channel sounds all the time (looped samples, volume
// envelopes, automatic vibrato, slides), in 884-frame blocks like the live
// output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "music/block_renderer.h"
#include "xmwriter/xm_writer.h"

namespace {

std::vector<std::uint8_t> thirtyTwoChannelModule(bool pingPong) {
  xmwriter::Song song;
  song.channels = 32;
  song.speed = 3;
  song.bpm = 144;
  song.orders = {0, 1};
  song.patterns.resize(2);
  for (int i = 0; i < 4; ++i) {
    xmwriter::Sample sample;
    int length = 2000 + 700 * i;
    for (int k = 0; k < length; ++k)
      sample.frames.push_back(static_cast<int>(3000 * std::sin(k * (0.05 + 0.02 * i)) + 800 * std::sin(k * 0.31)));
    sample.loop = pingPong ? xmwriter::Loop::PingPong : xmwriter::Loop::Forward;
    sample.loopStart = 300;
    sample.loopLength = static_cast<std::uint32_t>(length - 400);
    sample.panning = static_cast<std::uint8_t>(40 + 50 * i);
    xmwriter::Instrument instrument = xmwriter::singleSampleInstrument(sample);
    instrument.volumeEnvelope = {{{0, 64}, {8, 40}, {24, 56}}, true, false, true, 0, 1, 2};
    instrument.vibratoType = 0;
    instrument.vibratoDepth = 4;
    instrument.vibratoRate = 40;
    song.instruments.push_back(instrument);
  }
  for (int p = 0; p < 2; ++p) {
    song.patterns[p].rows = 64;
    for (int row = 0; row < 64; ++row)
      for (int channel = 0; channel < 32; ++channel) {
        xmwriter::Cell& cell = song.patterns[p].at(row, channel, 32);
        if ((row + channel) % 8 == 0) {
          cell.note = static_cast<std::uint8_t>(25 + (channel * 7 + row + p * 5) % 48);
          cell.instrument = static_cast<std::uint8_t>(1 + channel % 4);
        } else if (channel % 3 == 0) {
          cell.effect = 4;  // vibrato
          cell.param = 0x43;
        } else if (channel % 3 == 1) {
          cell.effect = 0;  // arpeggio
          cell.param = 0x37;
        }
      }
  }
  return xmwriter::writeXm(song);
}

// state.range(0): 0 the mixer's default kernel (the fastest this machine
// runs), 1 the portable one.
void renderSong(benchmark::State& state, bool pingPong) {
  std::vector<std::uint8_t> bytes = thirtyTwoChannelModule(pingPong);
  std::unique_ptr<XmSong> song = loadSong(std::span<const std::uint8_t>(bytes));
  BlockRenderer renderer(*song);
  if (state.range(0) == 1) renderer.replay().mixer().useKernel(MixKernel::Portable);
  state.SetLabel(renderer.replay().mixer().kernel() == MixKernel::Avx2 ? "avx2" : "portable");
  std::vector<std::int16_t> block(2 * 884);
  const int blocks = 500;  // about 10 s of audio per iteration
  for (auto _ : state) {
    for (int i = 0; i < blocks; ++i) renderer.renderBlock(block.data(), 884);
    benchmark::DoNotOptimize(block.data());
  }
  int sounding = 0;
  for (int i = 0; i < VOICE_SLOT_COUNT; ++i)
    sounding += renderer.replay().mixer().slot(i).sample != nullptr && renderer.replay().mixer().slot(i).targetLeft > 0;
  state.counters["sounding_voices"] = sounding;
  state.counters["times_real_time"] =
      benchmark::Counter(static_cast<double>(blocks) * 884.0 / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ThirtyTwoChannelsForwardLoops(benchmark::State& state) { renderSong(state, false); }
void BM_ThirtyTwoChannelsPingPongLoops(benchmark::State& state) { renderSong(state, true); }

// A real 8-channel module from outside the project, for comparison with
// other players on typical music.
void BM_RealModuleEightChannels(benchmark::State& state) {
  std::ifstream file(std::string(MUSIC_MODULE_DIR) + "/aster2_sw.xm", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::unique_ptr<XmSong> song = loadSong(std::span<const std::uint8_t>(bytes));
  if (!song) {
    state.SkipWithError("module missing");
    return;
  }
  BlockRenderer renderer(*song);
  std::vector<std::int16_t> block(2 * 884);
  const int blocks = 500;
  for (auto _ : state) {
    for (int i = 0; i < blocks; ++i) renderer.renderBlock(block.data(), 884);
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["times_real_time"] =
      benchmark::Counter(static_cast<double>(blocks) * 884.0 / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_RealModuleEightChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThirtyTwoChannelsForwardLoops)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThirtyTwoChannelsPingPongLoops)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
