// The module the program embeds: the timing the show depends on, the
// instruments and effects it uses, and where its notes fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "music/replay.h"
#include "music/xm_song.h"
#include "platform/resources.h"
#include "xm_reader.h"

namespace {

using contenttest::XmView;

// Reads the embedded module once per suite into a function-local static view; every test then
// reads that same view.
class GeneratedModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto bytes = platform::findResource("MODULE");
    std::string error;
    loaded = contenttest::readXm(bytes, module(), error);
    // An assertion here only ends SetUpTestSuite, so loaded stays false and SetUp then fails each
    // test.
    ASSERT_TRUE(loaded) << error;
  }
  static XmView& module() {
    static XmView view;
    return view;
  }
  // Cells of the pattern an order plays, row-major with 32 channels per row (row * 32 + channel);
  // at() throws when the order or pattern is out of range.
  const std::vector<contenttest::XmCellView>& orderCells(int order) {
    return module().patterns.at(static_cast<std::size_t>(module().orders.at(static_cast<std::size_t>(order))));
  }
  void SetUp() override { ASSERT_TRUE(loaded); }
  static inline bool loaded = false;
};

TEST_F(GeneratedModule, HeaderHoldsTheShowTiming) {
  const XmView& song = module();
  EXPECT_EQ(song.signature, "Extended Module: ");
  EXPECT_EQ(song.version, 0x0104);
  EXPECT_EQ(song.songLength, 28);
  EXPECT_EQ(song.restartPosition, 0);
  EXPECT_EQ(song.channels, 32);
  EXPECT_EQ(song.flags & 1, 1) << "linear frequency table";
  // Speed 3 ticks per row at 144 BPM fixes the tick length that the order-start test checks.
  EXPECT_EQ(song.speed, 3);
  EXPECT_EQ(song.bpm, 144);
  EXPECT_EQ(song.patternCount, static_cast<int>(song.patterns.size()));
}

TEST_F(GeneratedModule, EveryOrderPlaysA128RowPattern) {
  const XmView& song = module();
  ASSERT_EQ(song.orders.size(), 28u);
  for (int order = 0; order < 28; ++order) {
    int pattern = song.orders[static_cast<std::size_t>(order)];
    ASSERT_LT(pattern, song.patternCount) << "order " << order;
    EXPECT_EQ(song.patternRows[static_cast<std::size_t>(pattern)], 128) << "order " << order;
  }
}

TEST_F(GeneratedModule, NoCellChangesSpeedTempoOrPosition) {
  const XmView& song = module();
  for (std::size_t p = 0; p < song.patterns.size(); ++p) {
    for (std::size_t i = 0; i < song.patterns[p].size(); ++i) {
      const auto& cell = song.patterns[p][i];
      int command = cell.param >> 4;
      // Effects F, B and D and the extended E6 and EE change speed, position or row timing, and
      // would move every later order start.
      bool timing = cell.effect == 0xF || cell.effect == 0xB || cell.effect == 0xD ||
                    (cell.effect == 0xE && (command == 6 || command == 14));
      // Cells are row * 32 + channel, so i / 32 is the row and i % 32 the channel.
      EXPECT_FALSE(timing) << "pattern " << p << " row " << i / 32 << " channel " << i % 32 << " effect " << cell.effect
                           << " param " << cell.param;
    }
  }
}

// The show stops the music at order 27 row 60; nothing may start from there on.
TEST_F(GeneratedModule, NoNoteStartsFromTheStopRowOn) {
  const auto& cells = orderCells(27);
  for (int row = 60; row < 128; ++row) {
    for (int channel = 0; channel < 32; ++channel) {
      // 0 is an empty note and 97 a key-off; any other value would start a note after the music
      // stops.
      int note = cells[static_cast<std::size_t>(row * 32 + channel)].note;
      EXPECT_TRUE(note == 0 || note == 97) << "row " << row << " channel " << channel;
    }
  }
}

// The scenes that flash on the beat table (orders 11-13 and 16-19) need a hit on each of its rows.
TEST_F(GeneratedModule, BeatRowsCarryNoteStarts) {
  // Rows within each 128-row order where the flashes fire.
  const int BEAT_ROWS[18] = {0, 8, 12, 20, 32, 36, 38, 42, 50, 64, 76, 82, 88, 96, 100, 106, 112, 120};
  for (int order : {11, 12, 13, 16, 17, 18, 19}) {
    const auto& cells = orderCells(order);
    for (int row : BEAT_ROWS) {
      int starts = 0;
      for (int channel = 0; channel < 32; ++channel) {
        int note = cells[static_cast<std::size_t>(row * 32 + channel)].note;
        // Only notes 1..96 count as starts, and at least two channels must start a note on each
        // beat row.
        starts += note >= 1 && note <= 96;
      }
      EXPECT_GE(starts, 2) << "order " << order << " row " << row;
    }
  }
}

TEST_F(GeneratedModule, InstrumentsAreSoundAndUseTheEngineRange) {
  const XmView& song = module();
  std::set<int> loopKinds, widths;
  bool sustain = false, envelopeLoop = false, panEnvelope = false, fadeout = false, vibrato = false;
  for (const auto& instrument : song.instruments) {
    ASSERT_EQ(instrument.samples.size(), 1u) << instrument.name;
    const auto& sample = instrument.samples[0];
    EXPECT_GT(sample.lengthBytes, 0u) << instrument.name;
    EXPECT_LE(sample.loopStartBytes + sample.loopLengthBytes, sample.lengthBytes) << instrument.name;
    int peak = 0;
    for (int value : sample.frames) peak = std::max(peak, std::abs(value));
    // Type bit 16 marks 16-bit samples, so the silence threshold is 8000 for those and 32 for
    // 8-bit ones.
    EXPECT_GT(peak, (sample.type & 16) ? 8000 : 32) << instrument.name << " is nearly silent";
    // The low two type bits are the loop kind (0 none, 1 forward, 2 ping-pong); all three must
    // appear.
    loopKinds.insert(sample.type & 3);
    widths.insert(sample.type & 16);
    // Envelope flags: bit 1 on, bit 2 sustain, bit 4 loop; each feature needs only one instrument
    // that uses it.
    sustain = sustain || (instrument.volumeType & 2);
    envelopeLoop = envelopeLoop || (instrument.volumeType & 4) || (instrument.panType & 4);
    panEnvelope = panEnvelope || (instrument.panType & 1);
    fadeout = fadeout || instrument.fadeout > 0;
    vibrato = vibrato || instrument.vibratoDepth > 0;
  }
  EXPECT_EQ(loopKinds, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(widths, (std::set<int>{0, 16}));
  EXPECT_TRUE(sustain && envelopeLoop && panEnvelope && fadeout && vibrato);
}

TEST_F(GeneratedModule, UsesTheEffectsOfTheEngine) {
  std::set<int> effects, extended;
  bool keyOff = false, volumeSlideColumn = false;
  for (const auto& pattern : module().patterns) {
    for (const auto& cell : pattern) {
      if (cell.effect == 0xE) {
        // Extended commands are grouped by the high nibble of the parameter, so E1x and E7x count
        // as 1 and 7.
        extended.insert(cell.param >> 4);
      } else if (cell.effect != 0 || cell.param != 0) {
        effects.insert(cell.effect);
      }
      keyOff = keyOff || cell.note == 97;
      // Volume column bytes 0x60..0x9F are the slide commands.
      volumeSlideColumn = volumeSlideColumn || (cell.volume >= 0x60 && cell.volume < 0xA0);
    }
  }
  // This checks presence only: other effects may appear too.
  for (int effect : {0x0, 0x1, 0x2, 0x3, 0x4, 0x7, 0x8, 0x9, 0xA, 0xC, 0x10, 0x11, 0x19, 0x1B}) {
    EXPECT_TRUE(effects.count(effect)) << "effect " << effect;
  }
  for (int command : {0x1, 0x7, 0x9, 0xC, 0xD}) EXPECT_TRUE(extended.count(command)) << "E" << command;
  EXPECT_TRUE(keyOff);
  EXPECT_TRUE(volumeSlideColumn);
}

}  // namespace

namespace {

// Played by our replay, order k must begin exactly k * 293,760 output frames
// into the song: the scene changes are timed by it.
TEST(GeneratedModuleReplay, EveryOrderStartsOnItsFrame) {
  std::string error;
  auto song = loadSong(platform::findResource("MODULE"), &error);
  ASSERT_TRUE(song) << error;
  XmReplay replay(*song);
  replay.reset();
  std::vector<std::int64_t> orderStarts;
  std::int64_t frame = 0;
  // Stops after 29 order starts, orders 0..27 plus the wrap back to 0; the frame limit ends the
  // loop if the song never wraps.
  while (orderStarts.size() < 29 && frame < 30LL * 293760) {
    // Whether this tick begins a row is read before processTick, and the row is read after it, so
    // a row-0 start is counted once that tick has run.
    bool rowStart = replay.state().tick == 0;
    replay.processTick();
    if (rowStart && replay.state().row == 0) {
      // The 29th start must be order 0 again, hence the modulo 28.
      EXPECT_EQ(replay.state().order, static_cast<int>(orderStarts.size() % 28));
      orderStarts.push_back(frame);
    }
    EXPECT_EQ(replay.state().speed, 3);
    EXPECT_EQ(replay.state().bpm, 144);
    frame += replay.state().samplesPerTick;
  }
  ASSERT_EQ(orderStarts.size(), 29u) << "the song wraps to order 0 after order 27";
  for (std::size_t k = 0; k < orderStarts.size(); ++k) {
    // Each order is 128 rows of 3 ticks, or 384 ticks; 293760 / 384 = 765 output frames per tick,
    // so order k starts at k * 293760.
    EXPECT_EQ(orderStarts[k], static_cast<std::int64_t>(k) * 293760) << "order " << k;
  }
}

}  // namespace
