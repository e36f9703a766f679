// Instrument synthesis (tuning, loops, levels) and the XM layout written for a
// module, read back by an independent reader.
#include <gtest/gtest.h>

#include <cmath>

#include "songgen/module.h"
#include "songgen/synth.h"
#include "xm_reader.h"

namespace {

using songgen::InstrumentRecipe;
using songgen::LoopMode;
using songgen::RenderedSample;

// One tuning check: a sine rendered at 'rate' frames per second for pitchNote, where 57 is A-4 at
// 440 Hz. It is looped over loopSeconds unless loop is none.
struct TuningCase {
  const char* what;
  int rate;
  int pitchNote;
  LoopMode loop;
  double loopSeconds;
};

class SampleTuning : public ::testing::TestWithParam<TuningCase> {};

// Playing the recipe's own note must sound the pitch the sample holds: the
// rate that the relative note and finetune give, times the cycles per frame.
TEST_P(SampleTuning, NotePlaysTheSamplesPitch) {
  const TuningCase& tuning = GetParam();
  InstrumentRecipe recipe;
  recipe.name = tuning.what;
  recipe.synth = "osc";
  recipe.waveform = "sine";
  recipe.rate = tuning.rate;
  recipe.pitchNote = tuning.pitchNote;
  recipe.seconds = 0.5;
  recipe.loop = tuning.loop;
  recipe.loopSeconds = tuning.loopSeconds;
  RenderedSample sample;
  ASSERT_TRUE(songgen::renderInstrument(recipe, sample));
  // Count the sine's upward zero crossings in the loop (or the whole sample).
  std::size_t begin = tuning.loop == LoopMode::none ? 0 : sample.loopStart;
  std::size_t end = tuning.loop == LoopMode::none ? sample.frames.size() - 200 : sample.frames.size();
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (sample.frames[i - 1] < 0 && sample.frames[i] >= 0) {
      // Linear interpolation of where the sine crosses zero between frames i-1 and i: with -0.2
      // followed by 0.6, it crosses 0.2 / 0.8 = 0.25 past frame i-1.
      double at = i - 1 + sample.frames[i - 1] / (sample.frames[i - 1] - sample.frames[i]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  ASSERT_GT(crossings, 10);
  // The first to the last crossing spans crossings - 1 whole cycles; for example, 11 crossings
  // over 1000 frames give 0.01 cycles per frame.
  double cyclesPerFrame = (crossings - 1) / (last - first);
  // XM linear frequency: pitchNote 48 (C-4 counted from 0), with relative note 0 and finetune 0,
  // plays at 8363 Hz. Each semitone scales the rate by 2^(1/12), and finetune counts in 128ths of
  // a semitone.
  double playbackRate =
      8363.0 * std::pow(2.0, (tuning.pitchNote - 48 + sample.relativeNote + sample.finetune / 128.0) / 12.0);
  double heard = cyclesPerFrame * playbackRate;
  // For C5Looped44k, note 60 is three semitones above 57, giving 440 * 2^(3/12), about 523.25 Hz.
  double wanted = 440.0 * std::pow(2.0, (tuning.pitchNote - 57) / 12.0);
  // log2 of the ratio times 1200 is the error in cents; anything within 2 cents either way passes.
  EXPECT_NEAR(std::log2(heard / wanted) * 1200.0, 0.0, 2.0) << "cents off";
  if (tuning.loop != LoopMode::none) {
    // The loop of loopLength frames must hold a whole number of sine cycles, to within 0.02, and
    // must end on the last frame, so the wave joins itself where the loop restarts.
    double cyclesInLoop = sample.loopLength * cyclesPerFrame;
    EXPECT_NEAR(cyclesInLoop, std::round(cyclesInLoop), 0.02) << "the loop holds whole cycles";
    EXPECT_EQ(sample.loopStart + sample.loopLength, sample.frames.size());
  }
}

// Note 21 is A-1, three octaves below 57, and 42 is F#-3; the cases vary the rate and the loop
// length.
INSTANTIATE_TEST_SUITE_P(Cases, SampleTuning,
                         ::testing::Values(TuningCase{"A4Unlooped44k", 44100, 57, LoopMode::none, 0},
                                           TuningCase{"A1Unlooped22k", 22050, 21, LoopMode::none, 0},
                                           TuningCase{"C5Looped44k", 44100, 60, LoopMode::forward, 0.2},
                                           TuningCase{"Fsharp3Looped32k", 32000, 42, LoopMode::forward, 0.13}),
                         [](const auto& testCase) { return std::string(testCase.param.what); });

TEST(SampleLevels, PeakEqualsGainAndQuantisationRounds) {
  // Each synth rendered at gain 0.7 must peak at 0.7, within float rounding.
  for (const char* synth : {"kick", "snare", "clap", "metal", "noise", "osc"}) {
    InstrumentRecipe recipe;
    recipe.name = synth;
    recipe.synth = synth;
    recipe.gain = 0.7;
    recipe.seconds = 0.2;
    RenderedSample sample;
    ASSERT_TRUE(songgen::renderInstrument(recipe, sample)) << synth;
    float peak = 0;
    for (float value : sample.frames) peak = std::max(peak, std::fabs(value));
    EXPECT_NEAR(peak, 0.7f, 1e-5) << synth;
  }
  // A failed render reports through the optional error string, and after the misspelled parameter
  // the sample holds no frames.
  RenderedSample sample;
  std::string error;
  InstrumentRecipe unknown;
  unknown.synth = "theremin";
  EXPECT_FALSE(songgen::renderInstrument(unknown, sample, &error));
  EXPECT_EQ(error, "unknown synth 'theremin'");
  InstrumentRecipe typo;
  typo.synth = "osc";
  typo.parameters["lpned"] = 300;  // meant lpend
  EXPECT_FALSE(songgen::renderInstrument(typo, sample, &error));
  EXPECT_EQ(error, "synth 'osc' has no parameter 'lpned'");
  EXPECT_TRUE(sample.frames.empty());

  // Quantising scales by 2^(bits-1) - 1 and rounds to nearest: 0.5 * 32767 = 16383.5 gives 16384,
  // -0.003 * 32767 = -98.3 gives -98, 1.5 is held at 32767, and -1 gives -32767, not -32768. At 8
  // bits, 0.5 * 127 = 63.5 gives 64 and -0.003 rounds to 0.
  std::vector<float> values = {0.0f, 1.0f, -1.0f, 0.5f, -0.003f, 1.5f};
  EXPECT_EQ(songgen::quantise(values, 16), (std::vector<std::int16_t>{0, 32767, -32767, 16384, -98, 32767}));
  EXPECT_EQ(songgen::quantise(values, 8), (std::vector<std::int16_t>{0, 127, -127, 64, 0, 127}));
}

TEST(XmLayout, ModuleReadsBackIntact) {
  songgen::Module module;
  module.name = "layout";
  module.orders = {0, 1, 0};
  songgen::ModulePattern first, second;
  // Two patterns of 128 rows by 32 channels, indexed row * 32 + channel; each cell lists note,
  // instrument, volume, effect and param.
  first.cells.assign(128 * 32, {});
  second.cells.assign(128 * 32, {});
  first.cells[0] = {49, 1, 0x50, 0xC, 0x20};    // every field: stored unpacked
  first.cells[5 * 32 + 31] = {97, 0, 0, 0, 0};  // key-off only
  // Row 127, channel 3: the last row of the second pattern.
  second.cells[127 * 32 + 3] = {0, 0, 0, 0x1B, 0x43};
  module.patterns = {first, second};
  songgen::ModuleInstrument wide, narrow;
  wide.name = "wide";
  wide.sample.bits = 16;
  wide.sample.data = {0, 32767, -32768, 5, -5};
  wide.sample.loop = songgen::LoopMode::forward;
  wide.sample.loopStart = 1;
  wide.sample.loopLength = 3;
  wide.sample.finetune = -20;
  wide.sample.relativeNote = -7;
  wide.volumeEnvelope.points = {{0, 64}, {10, 32}, {20, 0}};
  wide.volumeEnvelope.sustain = 1;
  wide.fadeout = 300;
  narrow.name = "narrow";
  narrow.sample.bits = 8;
  narrow.sample.data = {-128, 127, 0, 1};
  narrow.sample.loop = songgen::LoopMode::pingPong;
  narrow.sample.loopStart = 2;
  narrow.sample.loopLength = 2;
  narrow.panEnvelope.points = {{0, 0}, {8, 64}};
  narrow.panEnvelope.loopStart = 0;
  narrow.panEnvelope.loopEnd = 1;
  module.instruments = {wide, narrow};

  auto bytes = songgen::encodeXm(module);
  contenttest::XmView view;
  std::string error;
  ASSERT_TRUE(contenttest::readXm(bytes, view, error)) << error;
  // 0x0104 is the XM format version, which the reader takes from offset 58.
  EXPECT_EQ(view.version, 0x0104);
  EXPECT_EQ(view.orders, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(view.patternCount, 2);
  const auto& cell = view.patterns[0][0];
  EXPECT_EQ((std::vector<int>{cell.note, cell.instrument, cell.volume, cell.effect, cell.param}),
            (std::vector<int>{49, 1, 0x50, 0xC, 0x20}));
  EXPECT_EQ(view.patterns[0][5 * 32 + 31].note, 97);
  EXPECT_EQ(view.patterns[1][127 * 32 + 3].effect, 0x1B);
  EXPECT_EQ(view.patterns[1][127 * 32 + 3].param, 0x43);
  // Channel 2 of that row was never set and reads back empty.
  EXPECT_EQ(view.patterns[1][127 * 32 + 2].effect, 0);

  ASSERT_EQ(view.instruments.size(), 2u);
  const auto& wideSample = view.instruments[0].samples.at(0);
  EXPECT_EQ(wideSample.frames, (std::vector<int>{0, 32767, -32768, 5, -5}));
  // 16-bit lengths and loop points are stored in bytes: 5 frames give 10, loop start 1 gives 2,
  // and loop length 3 gives 6. Type 16 | 1 means 16-bit with a forward loop; the narrow sample's
  // type 2 is 8-bit ping-pong, where bytes equal frames.
  EXPECT_EQ(wideSample.lengthBytes, 10u);
  EXPECT_EQ(wideSample.loopStartBytes, 2u);
  EXPECT_EQ(wideSample.loopLengthBytes, 6u);
  EXPECT_EQ(wideSample.type, 16 | 1);
  EXPECT_EQ(wideSample.finetune, -20);
  EXPECT_EQ(wideSample.relativeNote, -7);
  // Envelope type bits are 1 for on, 2 for sustain and 4 for loop. The wide volume envelope has a
  // sustain point, the narrow pan envelope has a loop, and the narrow instrument has no volume
  // envelope.
  EXPECT_EQ(view.instruments[0].volumeType, 1 | 2);
  EXPECT_EQ(view.instruments[0].volumePoints, 3);
  EXPECT_EQ(view.instruments[0].fadeout, 300);
  const auto& narrowSample = view.instruments[1].samples.at(0);
  EXPECT_EQ(narrowSample.frames, (std::vector<int>{-128, 127, 0, 1}));
  EXPECT_EQ(narrowSample.type, 2);
  EXPECT_EQ(narrowSample.loopStartBytes, 2u);
  EXPECT_EQ(view.instruments[1].panType, 1 | 4);
  EXPECT_EQ(view.instruments[1].volumeType, 0);
}

}  // namespace
