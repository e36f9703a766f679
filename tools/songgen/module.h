// The song as an XM module: a score becomes patterns (one 128-row pattern per
// order, identical ones shared), instruments with one synthesised sample each,
// and the fixed timing header (32 channels, speed 3, 144 BPM, linear table).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "songgen/score.h"

namespace songgen {

struct ModuleCell {
  std::uint8_t note = 0;        // 0 none, 1..96, 97 key-off
  std::uint8_t instrument = 0;  // 0 none, 1-based
  std::uint8_t volume = 0;
  std::uint8_t effect = 0;
  std::uint8_t param = 0;
  bool operator==(const ModuleCell&) const = default;
};

struct ModuleSample {
  std::string name;
  std::vector<std::int16_t> data;  // frames; 8-bit samples hold -128..127
  int bits = 16;
  LoopMode loop = LoopMode::none;
  std::uint32_t loopStart = 0, loopLength = 0;  // frames
  int volume = 64, finetune = 0, pan = 128, relativeNote = 0;
};

struct ModuleInstrument {
  std::string name;
  Envelope volumeEnvelope, panEnvelope;
  int vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
  int fadeout = 0;
  ModuleSample sample;
};

struct ModulePattern {
  int rows = PATTERN_ROWS;
  std::vector<ModuleCell> cells;  // rows * CHANNELS, row-major
  bool operator==(const ModulePattern&) const = default;
};

struct Module {
  std::string name;
  int channels = CHANNELS;
  int speed = 3;
  int bpm = 144;
  int restartPosition = 0;
  bool linearFrequencies = true;
  std::vector<std::uint8_t> orders;
  std::vector<ModulePattern> patterns;
  std::vector<ModuleInstrument> instruments;
};

// Synthesises every instrument and lays out the patterns; false with a message
// when an instrument cannot be rendered.
bool buildModule(const Score& score, Module& module, std::string& error);

// The XM 2.00 layout (version 0x0104) of the module, written by the XM writer.
std::vector<std::uint8_t> encodeXm(const Module& module);

}  // namespace songgen
