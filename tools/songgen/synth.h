// Sample synthesis for the song's instruments: drums, noises and detuned
// oscillator stacks rendered offline into one mono sample per instrument,
// with the loop placed and the tuning (relative note and finetune) worked out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "songgen/score.h"

namespace songgen {

struct RenderedSample {
  std::vector<float> frames;  // -gain..gain, gain <= 1
  LoopMode loop = LoopMode::none;
  std::uint32_t loopStart = 0;   // frames
  std::uint32_t loopLength = 0;  // frames
  int relativeNote = 0;          // semitones, -96..95
  int finetune = 0;              // 1/128 semitone, -128..127
};

// Renders the recipe; deterministic for a given recipe. An unknown synth name
// or a parameter that the synth does not take gives an empty sample, false and
// the reason in `error`.
bool renderInstrument(const InstrumentRecipe& recipe, RenderedSample& result, std::string* error = nullptr);

// Semitones between the recipe's rate / pitch and what a pattern note expects:
// a 0-based note n plays the sample at 8363 * 2^((n - 48 + t) / 12) Hz.
double tuningSemitones(int rate, int pitchNote, double cyclesRatio);

// Frequency of a 0-based note, A-4 (57) = 440 Hz.
double noteFrequency(int note);

// Quantises to signed 8- or 16-bit values, rounding to nearest.
std::vector<std::int16_t> quantise(const std::vector<float>& frames, int bits);

}  // namespace songgen
