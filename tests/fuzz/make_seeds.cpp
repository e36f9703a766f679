// Writes the fuzz target's seed corpus: small modules made with the XM writer
// that between them use every effect, both frequency tables, envelopes with
// sustain and loop, 8- and 16-bit samples with both loop kinds.
#include <cmath>
#include <cstdio>
#include <string>

#include "xmwriter/xm_writer.h"

namespace {

// Builds a sine-wave sample of `length` frames, stepping 0.3 radians per frame, with amplitude
// 20000 for 16-bit and 100 for 8-bit. The loop starts at a quarter of the length and spans half of
// it, so it always ends inside the sample: length 64 gives loopStart 16 and loopLength 32, ending
// at frame 48.
xmwriter::Sample wave(bool sixteenBit, xmwriter::Loop loop, int length) {
  xmwriter::Sample sample;
  sample.sixteenBit = sixteenBit;
  int amplitude = sixteenBit ? 20000 : 100;
  for (int i = 0; i < length; ++i) sample.frames.push_back(static_cast<int>(amplitude * std::sin(i * 0.3)));
  sample.loop = loop;
  sample.loopStart = static_cast<std::uint32_t>(length / 4);
  sample.loopLength = static_cast<std::uint32_t>(length / 2);
  return sample;
}

// Even variants use linear frequencies and odd ones the other table. The vibrato type is variant %
// 4, so the four seeds cover four types.
xmwriter::Song seedSong(int variant) {
  xmwriter::Song song;
  song.channels = 4;
  song.speed = 3;
  song.bpm = 125;
  song.linearFrequencies = variant % 2 == 0;
  song.orders = {0, 1, 0};
  song.restartPosition = 1;
  song.patterns.resize(2);
  song.patterns[0].rows = 16;
  song.patterns[1].rows = 8;
  xmwriter::Instrument first = xmwriter::singleSampleInstrument(wave(true, xmwriter::Loop::Forward, 64));
  first.volumeEnvelope = {{{0, 64}, {4, 30}, {8, 50}, {12, 0}}, true, true, true, 1, 1, 2};
  first.panEnvelope = {{{0, 0}, {6, 64}}, true, false, false, 0, 0, 0};
  first.fadeout = 500;
  first.vibratoType = static_cast<std::uint8_t>(variant % 4);
  first.vibratoDepth = 6;
  first.vibratoRate = 30;
  first.vibratoSweep = 3;
  xmwriter::Instrument second = xmwriter::singleSampleInstrument(wave(false, xmwriter::Loop::PingPong, 40));
  second.samples.push_back(wave(true, xmwriter::Loop::None, 30));
  // Notes 48 to 95 play sample 1, the unlooped 16-bit wave.
  for (int note = 48; note < 96; ++note) second.sampleMap[note] = 1;
  song.instruments = {first, second};
  // Every effect number and volume-column range, spread over the rows.
  int effect = variant * 9;
  // Pattern 0 has 64 cells, each taking the next of 36 effect numbers from variant * 9 (0, 9, 18
  // or 27). So every variant uses all 36 effects, some twice.
  for (int row = 0; row < 16; ++row) {
    for (int channel = 0; channel < 4; ++channel) {
      xmwriter::Cell& cell = song.patterns[0].at(row, channel, song.channels);
      // Only cells where (row + channel) is a multiple of 3 get a note, ranging from 30 to 89.
      if ((row + channel) % 3 == 0) cell.note = static_cast<std::uint8_t>(30 + (row * 7 + channel * 5) % 60);
      if ((row + channel) % 4 == 0) cell.instrument = static_cast<std::uint8_t>(1 + channel % 2);
      // The volume byte always lies in 0x10 to 0xFF, because the modulo keeps the added part below
      // 0xF0.
      cell.volume = static_cast<std::uint8_t>(0x10 + ((row * 4 + channel) * 13) % 0xF0);
      cell.effect = static_cast<std::uint8_t>(effect++ % 36);
      cell.param = static_cast<std::uint8_t>((row * 37 + channel * 11 + variant) & 0xFF);
      // The position jump (B) and pattern break (D) parameters are cut to 0 or 1. The target is
      // then order 0 or 1, or row 0 or 1, both within the three orders and the 8-row pattern.
      if (cell.effect == 0xB || cell.effect == 0xD) cell.param &= 0x01;
    }
  }
  // Pattern 1 stays empty except for a key-off in its last cell.
  song.patterns[1].at(7, 3, song.channels).note = xmwriter::KEY_OFF;
  return song;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
    return 1;
  }
  // Writes seed0.xm to seed3.xm into the given directory. The first write that fails ends the run
  // with status 1.
  for (int variant = 0; variant < 4; ++variant) {
    std::string path = std::string(argv[1]) + "/seed" + std::to_string(variant) + ".xm";
    if (!xmwriter::saveXm(seedSong(variant), path)) {
      std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
