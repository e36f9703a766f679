/*
 * Drives the XM replay tick by tick to check each effect command. Every test writes cells into a
 * song from fixtures::basicSong; cell(song, pattern, row, channel) takes note, instrument, volume
 * column, effect and parameter. Each test then wraps the song in a Player, advances it with
 * ticks(n) and reads channel, voice or replay state. Parameterized suites build one song per case
 * and compare a field after each tick. The remaining tests check single behaviours such as
 * arpeggio, jumps, loops, sample offsets and envelope positions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "case_names.h"
#include "fixtures.h"

namespace {

using fixtures::basicSong;
using fixtures::cell;
using fixtures::Player;

// One cell's command half: volume-column byte, effect number and parameter, all zero by default as
// in an empty cell.
struct Command {
  std::uint8_t volume = 0, effect = 0, param = 0;
};

// Field readers that RowCase stores as function pointers, so one test body can check period,
// volume, pan, volume delta or global volume.
int periodOf(const Player& p) { return p.channel().period; }
int volumeOf(const Player& p) { return p.channel().volume; }
int panOf(const Player& p) { return p.channel().pan; }
int volumeDeltaOf(const Player& p) { return p.channel().volumeDelta; }
int globalVolumeOf(const Player& p) { return p.replay.state().globalVolume; }

// Row 0 starts `note` with instrument 1 (sample volume `sampleVolume`); rows
// 1 and 2 hold the commands; the field is read after each of the six ticks of
// rows 1 and 2 (speed 3).
struct RowCase {
  const char* name;
  std::uint8_t note;
  std::uint8_t sampleVolume;
  Command row1, row2;
  int (*field)(const Player&);
  std::vector<int> values;
};

class EffectTicksTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(EffectTicksTest, RowAndTickParts) {
  const RowCase& c = GetParam();
  xmwriter::Song written = basicSong();
  written.instruments[0].samples[0].volume = c.sampleVolume;
  cell(written, 0, 0, 0) = {c.note, 1, 0, 0, 0};
  // Volume-column bytes in the cases work as follows, traced through the expected values. 0x30 and
  // 0x50 set 32 and 64 (value minus 0x10). 0x65 slides down 5 on every tick including the row
  // start. 0x95 and 0x83 add 5 or subtract 3 once. 0xC4 sets pan 64, and 0xD3 slides pan by 3
  // below 0 with no floor.
  cell(written, 0, 1, 0) = {0, 0, c.row1.volume, c.row1.effect, c.row1.param};
  cell(written, 0, 2, 0) = {0, 0, c.row2.volume, c.row2.effect, c.row2.param};
  Player player(written);
  // The first three ticks play row 0 and start the note; the six read after that span rows 1 and
  // 2.
  player.ticks(3);
  std::vector<int> values;
  for (int i = 0; i < 6; ++i) {
    player.ticks(1);
    values.push_back(c.field(player));
  }
  EXPECT_EQ(values, c.values);
}

// Portamento moves the period 4 per unit: 0xFF takes 1020 per tick (1600 to 580, then held at 56),
// and 0x10 takes 64. The fine portamentos move 16 for 0x14 and 3 for 0x23, once at the row start,
// and a zero low nibble reuses the last amount. Volume slide 0x04 lowers by 4 from the second
// tick, and in 0x21 the upper nibble wins with +2. Global volume 0x50 is capped at 64. E8F sets
// pan 240. Tremor 0x11 alternates two ticks on and two off.
INSTANTIATE_TEST_SUITE_P(
    Effects, EffectTicksTest,
    ::testing::Values(
        RowCase{"PortamentoUpStopsAt56", 96, 64, {0, 1, 0xFF}, {0, 1, 0}, periodOf, {1600, 580, 56, 56, 56, 56}},
        RowCase{"PortamentoDownHasNoLimit",
                49,
                64,
                {0, 2, 0x10},
                {0, 2, 0},
                periodOf,
                {4608, 4672, 4736, 4736, 4800, 4864}},
        RowCase{"FinePortamentoUpOnRowStartsOnly",
                49,
                64,
                {0, 0xE, 0x14},
                {0, 0xE, 0x10},
                periodOf,
                {4592, 4592, 4592, 4576, 4576, 4576}},
        RowCase{
            "FinePortamentoDown", 49, 64, {0, 0xE, 0x22}, {0, 0, 0}, periodOf, {4616, 4616, 4616, 4616, 4616, 4616}},
        RowCase{"ExtraFinePortamentoDown",
                49,
                64,
                {0, 33, 0x23},
                {0, 33, 0x20},
                periodOf,
                {4611, 4611, 4611, 4614, 4614, 4614}},
        RowCase{
            "ExtraFinePortamentoUp", 49, 64, {0, 33, 0x15}, {0, 0, 0}, periodOf, {4603, 4603, 4603, 4603, 4603, 4603}},
        RowCase{
            "VolumeSlideDownFromTheSecondTick", 49, 64, {0, 10, 0x04}, {0, 10, 0}, volumeOf, {64, 60, 56, 56, 52, 48}},
        RowCase{"VolumeSlideUpWinsOverDown", 49, 32, {0, 10, 0x21}, {0, 10, 0}, volumeOf, {32, 34, 36, 36, 38, 40}},
        RowCase{"FineVolumeUpWithMemory", 49, 32, {0, 0xE, 0xA4}, {0, 0xE, 0xA0}, volumeOf, {36, 36, 36, 40, 40, 40}},
        RowCase{"FineVolumeDownSharesTheMemory",
                49,
                32,
                {0, 0xE, 0xA4},
                {0, 0xE, 0xB0},
                volumeOf,
                {36, 36, 36, 32, 32, 32}},
        RowCase{"NoteCutOnItsTick", 49, 64, {0, 0xE, 0xC1}, {0, 0, 0}, volumeOf, {64, 0, 0, 0, 0, 0}},
        RowCase{"NoteCutZeroNeverCuts", 49, 64, {0, 0xE, 0xC0}, {0, 0, 0}, volumeOf, {64, 64, 64, 64, 64, 64}},
        RowCase{"SetVolumeHasNoLimit", 49, 64, {0, 12, 0x80}, {0, 0, 0}, volumeOf, {128, 128, 128, 128, 128, 128}},
        RowCase{
            "GlobalVolumeIsAtMost64", 49, 64, {0, 16, 0x20}, {0, 16, 0x50}, globalVolumeOf, {32, 32, 32, 64, 64, 64}},
        RowCase{"GlobalVolumeSlide", 49, 64, {0, 17, 0x02}, {0, 17, 0}, globalVolumeOf, {64, 62, 60, 60, 58, 56}},
        RowCase{"PanningSlide", 49, 64, {0, 25, 0x20}, {0, 25, 0}, panOf, {128, 130, 132, 132, 134, 136}},
        RowCase{"SetPanning", 49, 64, {0, 8, 0x40}, {0, 0xE, 0x8F}, panOf, {64, 64, 64, 240, 240, 240}},
        RowCase{"Tremor", 49, 64, {0, 29, 0x11}, {0, 29, 0}, volumeDeltaOf, {0, 0, -64, -64, 0, 0}},
        RowCase{"VolumeColumnSet", 49, 64, {0x30, 0, 0}, {0x50, 0, 0}, volumeOf, {32, 32, 32, 64, 64, 64}},
        RowCase{"VolumeColumnSlideIncludesTheFirstTick",
                49,
                64,
                {0x65, 0, 0},
                {0x72, 0, 0},
                volumeOf,
                {59, 54, 49, 51, 53, 55}},
        RowCase{"VolumeColumnFineSlides", 49, 32, {0x95, 0, 0}, {0x83, 0, 0}, volumeOf, {37, 37, 37, 34, 34, 34}},
        RowCase{"VolumeColumnSetPanning", 49, 64, {0xC4, 0, 0}, {0, 0, 0}, panOf, {64, 64, 64, 64, 64, 64}},
        RowCase{"VolumeColumnPanSlidesHaveNoLimit", 49, 64, {0xC0, 0, 0}, {0xD3, 0, 0}, panOf, {0, 0, 0, -3, -6, -9}}),
    fixtures::CaseName());

// Parameter 0x47 cycles the base note and offsets of 4 and 7 semitones tick by tick, restarting on
// each row. The period delta is 64 per semitone (256, 448), and the playback step ratios must be
// 2^(4/12) and 2^(7/12).
TEST(Arpeggio, BaseNoteThenTheTwoOffsetsOnEachRow) {
  xmwriter::Song written = basicSong();
  cell(written, 0, 0, 0) = {49, 1, 0, 0, 0x47};
  cell(written, 0, 1, 0) = {0, 0, 0, 0, 0x47};
  Player player(written);
  std::vector<int> deltas;
  std::vector<double> steps;
  for (int i = 0; i < 6; ++i) {
    player.ticks(1);
    deltas.push_back(player.channel().periodDelta);
    steps.push_back(player.step());
  }
  EXPECT_EQ(deltas, (std::vector<int>{0, 256, 448, 0, 256, 448}));
  EXPECT_NEAR(steps[1] / steps[0], std::pow(2.0, 4.0 / 12.0), 1e-3);
  EXPECT_NEAR(steps[2] / steps[0], std::pow(2.0, 7.0 / 12.0), 1e-3);
}

// Row 2's zero parameter keeps sliding from memory, and the slide stops exactly at the target
// instead of passing it.
TEST(TonePortamento, SlidesToTheTargetAndStops) {
  xmwriter::Song written = basicSong();
  cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  cell(written, 0, 1, 0) = {51, 0, 0, 3, 0x10};  // D-4, period 4480, 64 per tick
  cell(written, 0, 2, 0) = {0, 0, 0, 3, 0};
  cell(written, 0, 3, 0) = {49, 0, 0xF2, 0, 0};  // volume column: speed 32, 128 per tick, back to 4608
  Player player(written);
  player.ticks(3);
  std::vector<int> periods;
  for (int i = 0; i < 9; ++i) {
    player.ticks(1);
    periods.push_back(player.channel().period);
  }
  // On the row start of a volume-column portamento the note's period has
  // already replaced the period, so there is nothing left to slide.
  EXPECT_EQ(periods, (std::vector<int>{4608, 4544, 4480, 4480, 4480, 4480, 4608, 4608, 4608}));
  EXPECT_EQ(player.channel().voice, 0);  // no note was started by the portamentos
}

struct WaveCase {
  const char* name;
  std::uint8_t shape;
  std::vector<int> values;
};

class VibratoShapeTest : public ::testing::TestWithParam<WaveCase> {};

// E4x sets the vibrato waveform before any vibrato runs. Row 1's 0x88 sets speed 8 and depth 8,
// and rows 2 and 3 continue from parameter memory.
TEST_P(VibratoShapeTest, PeriodDeltaFollowsTheWaveform) {
  const WaveCase& c = GetParam();
  xmwriter::Song written = basicSong();
  cell(written, 0, 0, 0) = {49, 1, 0, 0xE, static_cast<std::uint8_t>(0x40 | c.shape)};
  for (int row = 1; row <= 3; ++row)
    cell(written, 0, row, 0) = {0, 0, 0, 4, static_cast<std::uint8_t>(row == 1 ? 0x88 : 0)};
  Player player(written);
  player.ticks(3);
  std::vector<int> deltas;
  for (int i = 0; i < 9; ++i) {
    player.ticks(1);
    deltas.push_back(player.channel().periodDelta);
  }
  EXPECT_EQ(deltas, c.values);
}

// Positions sampled: 0, 0, 8 | 16, 16, 24 | -32, -32, -24 (speed 8, depth 8).
INSTANTIATE_TEST_SUITE_P(Shapes, VibratoShapeTest,
                         ::testing::Values(WaveCase{"Sine", 0, {0, 0, -44, -60, -60, -44, 0, 0, 44}},
                                           WaveCase{"Ramp", 1, {0, 0, -16, -32, -32, -48, 60, 60, 44}},
                                           WaveCase{"Square", 2, {-60, -60, -60, -60, -60, -60, 60, 60, 60}}),
                         fixtures::CaseName());

// The three values match the first three of the sine case above, so the volume-column vibrato
// advances on the same ticks as effect 4.
TEST(Vibrato, VolumeColumnVibratoAdvancesOnTicks) {
  xmwriter::Song written = basicSong();
  cell(written, 0, 0, 0) = {49, 1, 0xA8, 0, 0};  // speed 8
  cell(written, 0, 1, 0) = {0, 0, 0xB8, 0, 0};   // depth 8
  Player player(written);
  player.ticks(3);
  std::vector<int> deltas;
  for (int i = 0; i < 3; ++i) {
    player.ticks(1);
    deltas.push_back(player.channel().periodDelta);
  }
  EXPECT_EQ(deltas, (std::vector<int>{0, 0, -44}));
}

class TremoloShapeTest : public ::testing::TestWithParam<WaveCase> {};

// E7x sets the tremolo waveform, and row 1's 0x88 sets speed 8 and depth 8. The first tick of each
// row leaves the delta at 0.
TEST_P(TremoloShapeTest, VolumeDeltaFollowsTheWaveform) {
  const WaveCase& c = GetParam();
  xmwriter::Song written = basicSong();
  written.instruments[0].samples[0].volume = 32;
  cell(written, 0, 0, 0) = {49, 1, 0, 0xE, static_cast<std::uint8_t>(0x70 | c.shape)};
  cell(written, 0, 1, 0) = {0, 0, 0, 7, 0x88};
  cell(written, 0, 2, 0) = {0, 0, 0, 7, 0};
  Player player(written);
  player.ticks(3);
  std::vector<int> deltas;
  for (int i = 0; i < 6; ++i) {
    player.ticks(1);
    deltas.push_back(player.channel().volumeDelta);
  }
  EXPECT_EQ(deltas, c.values);
  // The level reached stays when the tremolo ends.
  player.ticks(1);
  // For the sine case the volume becomes 32 + 22 = 54 on row 3.
  EXPECT_EQ(player.channel().volume, 32 + c.values.back());
}

// Positions used: -, 0, 8 | -, 16, 24 (speed 8, depth 8, volume 32).
INSTANTIATE_TEST_SUITE_P(Shapes, TremoloShapeTest,
                         ::testing::Values(WaveCase{"Sine", 0, {0, 0, 22, 0, 31, 22}},
                                           WaveCase{"Ramp", 1, {0, 0, 8, 0, 16, 24}},
                                           WaveCase{"Square", 2, {0, 31, 31, 0, 31, 31}},
                                           WaveCase{"ThirdShapeIsSquare", 3, {0, 31, 31, 0, 31, 31}}),
                         fixtures::CaseName());

TEST(Tremolo, StaysWithinZeroTo64) {
  xmwriter::Song written = basicSong();
  written.instruments[0].samples[0].volume = 40;
  cell(written, 0, 0, 0) = {49, 1, 0, 0xE, 0x72};  // square
  cell(written, 0, 1, 0) = {0, 0, 0, 7, 0xFF};     // speed 15, depth 15: 59
  cell(written, 0, 2, 0) = {0, 0, 0, 7, 0};
  Player player(written);
  player.ticks(5);
  EXPECT_EQ(player.channel().volumeDelta, 24);   // lowered to reach 64 exactly
  player.ticks(4);                               // position 30, then -19: the negative half
  EXPECT_EQ(player.channel().volumeDelta, -40);  // limited to the volume
}

struct RetrigCase {
  int op;
  int volume;  // after the first retrigger, from 32
};

// PrintTo gives gtest a printable form of a case, here its operation number.
void PrintTo(const RetrigCase& c, std::ostream* out) { *out << "op " << c.op; }

class RetriggerTest : public ::testing::TestWithParam<RetrigCase> {};

// Effect 27 with (op << 4) | 2 retriggers on every second tick and applies op to the volume,
// starting from 32. Ops 1 to 5 subtract 1, 2, 4, 8 and 16; 6 takes two thirds (21) and 7 halves.
// Ops 9 to 13 add 1 to 16; 14 takes three halves (48) and 15 doubles. Ops 0 and 8 leave the volume
// unchanged.
TEST_P(RetriggerTest, VolumeOperationAndRestart) {
  const RetrigCase& c = GetParam();
  xmwriter::Song written = basicSong();
  written.instruments[0].samples[0].volume = 32;
  cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  cell(written, 0, 1, 0) = {0, 0, 0, 27, static_cast<std::uint8_t>((c.op << 4) | 2)};
  Player player(written);
  player.ticks(5);
  EXPECT_EQ(player.channel().volume, 32);  // interval 2: tick 1 of the row is not a multiple
  EXPECT_EQ(player.channel().voice, 0);
  player.ticks(1);
  EXPECT_EQ(player.channel().volume, c.volume);
  EXPECT_EQ(player.channel().voice, 32);  // restarted in the partner slot
}

INSTANTIATE_TEST_SUITE_P(Operations, RetriggerTest,
                         ::testing::Values(RetrigCase{0, 32}, RetrigCase{1, 31}, RetrigCase{2, 30}, RetrigCase{3, 28},
                                           RetrigCase{4, 24}, RetrigCase{5, 16}, RetrigCase{6, 21}, RetrigCase{7, 16},
                                           RetrigCase{8, 32}, RetrigCase{9, 33}, RetrigCase{10, 34}, RetrigCase{11, 36},
                                           RetrigCase{12, 40}, RetrigCase{13, 48}, RetrigCase{14, 48},
                                           RetrigCase{15, 64}),
                         testsupport::PrintedName());

TEST(Retrigger, ResultsAreLimitedTo64) {
  xmwriter::Song written = basicSong();
  cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  cell(written, 0, 1, 0) = {0, 0, 0, 27, 0xD1};  // +16 every tick
  Player player(written);
  player.ticks(5);
  EXPECT_EQ(player.channel().volume, 64);
}

// E92 at speed 6 restarts the note on every second tick, switching between slot 0 and its partner
// 32 on ticks 2 and 4.
TEST(Retrigger, ExtendedRetriggerRestartsEveryNthTick) {
  xmwriter::Song written = basicSong();
  written.speed = 6;
  cell(written, 0, 0, 0) = {49, 1, 0, 0xE, 0x92};
  Player player(written);
  std::vector<int> slots;
  for (int i = 0; i < 6; ++i) {
    player.ticks(1);
    slots.push_back(player.channel().voice);
  }
  EXPECT_EQ(slots, (std::vector<int>{0, 0, 32, 32, 0, 0}));
}

struct DelayCase {
  int delay;
  std::vector<int> periods;  // after ticks 3..5
  std::vector<int> slots;
};

void PrintTo(const DelayCase& c, std::ostream* out) { *out << "delay " << c.delay; }

class NoteDelayTest : public ::testing::TestWithParam<DelayCase> {};

// EDx holds row 1's note until tick x. The period then changes from 4608 to 3840 (12 semitones at
// 64 each), and the volume becomes 32 only once the note is in slot 32.
TEST_P(NoteDelayTest, NoteStartsOnItsTick) {
  const DelayCase& c = GetParam();
  xmwriter::Song written = basicSong();
  cell(written, 0, 0, 0) = {49, 1, 0x20, 0, 0};                                            // volume 16
  cell(written, 0, 1, 0) = {61, 1, 0x30, 0xE, static_cast<std::uint8_t>(0xD0 | c.delay)};  // volume 32 when it starts
  Player player(written);
  player.ticks(3);
  std::vector<int> periods, slots;
  for (int i = 0; i < 3; ++i) {
    player.ticks(1);
    periods.push_back(player.channel().period);
    slots.push_back(player.channel().voice);
    if (player.channel().voice == 32)
      EXPECT_EQ(player.channel().volume, 32);
    else
      EXPECT_EQ(player.channel().volume, 16);
  }
  EXPECT_EQ(periods, c.periods);
  EXPECT_EQ(slots, c.slots);
}

INSTANTIATE_TEST_SUITE_P(Delays, NoteDelayTest,
                         ::testing::Values(DelayCase{0, {4608, 4608, 4608}, {0, 0, 0}},  // never starts
                                           DelayCase{1, {4608, 3840, 3840}, {0, 32, 32}},
                                           DelayCase{2, {4608, 4608, 3840}, {0, 0, 32}}),
                         testsupport::PrintedName());

// At speed 1 each tick plays one row. E60 marks row 1 and E62 jumps back to it twice, so rows 1
// and 2 play three times before row 3.
TEST(PatternLoop, RepeatsTheRowsBetweenMarkAndLoop) {
  xmwriter::Song written = basicSong();
  written.patterns[0].rows = 5;
  cell(written, 0, 1, 0) = {0, 0, 0, 0xE, 0x60};
  cell(written, 0, 2, 0) = {0, 0, 0, 0xE, 0x62};
  written.speed = 1;
  Player player(written);
  std::vector<int> rows;
  for (int i = 0; i < 9; ++i) {
    player.ticks(1);
    rows.push_back(player.replay.playingRow());
  }
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 1, 2, 1, 2, 3, 4}));
}

struct JumpCase {
  const char* name;
  Command first, second;  // channels 0 and 1 of order `fromOrder`, row 5
  int fromOrder;
  int order, row;  // the next row played
};

class JumpTest : public ::testing::TestWithParam<JumpCase> {};

TEST_P(JumpTest, NextRowStartsAtTheTarget) {
  const JumpCase& c = GetParam();
  xmwriter::Song written = basicSong(fixtures::constantSample(10), 2);
  written.speed = 1;
  written.orders = {0, 0, 0, 0};
  written.patterns[0].rows = 64;
  Player player(written);
  // Every order plays pattern 0; start the replay at row 5 of `fromOrder`.
  XmPattern& pattern = player.song->patterns[0];
  pattern.cells.resize(64 * 2);
  pattern.cells[5 * 2 + 0] = {0, 0, c.first.volume, c.first.effect, c.first.param};
  pattern.cells[5 * 2 + 1] = {0, 0, c.second.volume, c.second.effect, c.second.param};
  player.replay.state().nextOrder = c.fromOrder;
  player.replay.state().nextRow = 5;
  // At speed 1 the first tick plays row 5 and the second plays the row it sends the replay to.
  player.ticks(2);
  EXPECT_EQ(player.replay.state().order, c.order);
  EXPECT_EQ(player.replay.playingRow(), c.row);
}

// Break parameters read as two decimal digits: 0x10 is row 10, 0x12 is row 12, and 0x70 is row 70,
// past row 63, so row 0. When a jump and a break share a row, the break row is kept only if the
// jump is on channel 0. Jumping past the last order, or breaking in it, wraps to order 0.
INSTANTIATE_TEST_SUITE_P(Cases, JumpTest,
                         ::testing::Values(JumpCase{"BreakToRow10", {0, 13, 0x10}, {}, 0, 1, 10},
                                           JumpCase{"BreakPastRow63GoesToRow0", {0, 13, 0x70}, {}, 0, 1, 0},
                                           JumpCase{"BreakInTheLastOrderGoesToOrder0", {0, 13, 0x12}, {}, 3, 0, 12},
                                           JumpCase{"JumpThenBreak", {0, 11, 2}, {0, 13, 0x05}, 0, 2, 5},
                                           JumpCase{"BreakThenJump", {0, 13, 0x05}, {0, 11, 2}, 0, 2, 0},
                                           JumpCase{"JumpPastTheSongGoesToOrder0", {0, 11, 9}, {}, 2, 0, 0},
                                           JumpCase{"JumpBackward", {0, 11, 1}, {}, 3, 1, 0}),
                         fixtures::CaseName());

// Channel 0 slides the global volume down 2 per tick from the second tick, reaching 60 by the end
// of row 0.
TEST(GlobalVolume, SlideReachesAChannelOnlyAtItsNextVolumeUpdate) {
  xmwriter::Song written = basicSong(fixtures::constantSample(1000), 2);
  cell(written, 0, 0, 0) = {0, 0, 0, 17, 0x02};
  cell(written, 0, 0, 1) = {49, 1, 0, 0, 0};  // no envelope: updates its volume at row starts only
  Player player(written);
  player.ticks(3);
  EXPECT_EQ(player.replay.state().globalVolume, 60);
  EXPECT_EQ(player.voice(1).volume, 127);
  player.ticks(1);
  EXPECT_EQ(player.voice(1).volume, 119);  // floor(127.5 * 60 / 64)
}

// Parameter 0x80 is volume 128, and the voice gain doubles above 64, landing at 255.
TEST(SetVolume, AboveSixtyFourDoublesTheGain) {
  xmwriter::Song written = basicSong();
  cell(written, 0, 0, 0) = {49, 1, 0, 12, 0x80};
  Player player(written);
  player.ticks(1);
  EXPECT_EQ(player.voice().volume, 255);
}

// E53 sets finetune 3 in the replay's own per-sample settings, so row 1's note gets period 4608 -
// 1 while the loaded song keeps 0.
TEST(SetFinetune, StaysWithTheSampleForLaterNotes) {
  xmwriter::Song written = basicSong();
  cell(written, 0, 0, 0) = {49, 1, 0, 0xE, 0x53};
  cell(written, 0, 1, 0) = {49, 1, 0, 0, 0};
  Player player(written);
  player.ticks(3);
  EXPECT_EQ(player.replay.sampleFinetune(0, 0), 3);
  EXPECT_EQ(player.song->instruments[0].samples[0]->finetune, 0) << "the loaded song was written";
  player.ticks(1);
  EXPECT_EQ(player.channel().notePeriod, 4608 - 1);
}

// Parameter 0x02 starts at frame 512, at 256 frames per unit. 0x10 asks for frame 4096 of 1000,
// and the zero parameter on row 2 reuses 0x10 from memory.
TEST(SampleOffset, StartsInsideTheSampleOrNotAtAll) {
  xmwriter::Song written = basicSong(fixtures::constantSample(1000));
  cell(written, 0, 0, 0) = {49, 1, 0, 9, 0x02};  // frame 512
  cell(written, 0, 1, 0) = {49, 1, 0, 9, 0x10};  // frame 4096: past the end
  cell(written, 0, 2, 0) = {49, 1, 0, 9, 0x00};  // memory: past the end again
  Player player(written);
  player.ticks(1);
  EXPECT_EQ(player.voice().position, 512u);
  // Moving slot 0 to 700 first shows that the 0 read after row 1 was set by that row and not left
  // over from the start.
  player.replay.mixer().slot(0).position = 700;
  player.ticks(3);
  EXPECT_EQ(player.channel().voice, 0);  // the note did not start
  EXPECT_EQ(player.voice().position, 0u);
  EXPECT_NE(player.voice().sample, nullptr);
  std::vector<float> buffer(2 * 3000);
  player.replay.mixer().mixVoices(buffer.data(), 3000);  // and it plays within its sample
}

TEST(EnvelopePosition, JumpsIntoTheVolumeEnvelope) {
  xmwriter::Song written = basicSong();
  // Envelope points are (0, 64), (10, 0) and (20, 40). Effect 21 moves row 0 to position 5,
  // halfway down the first segment, and row 1 to 30, beyond the last point.
  written.instruments[0].volumeEnvelope = {{{0, 64}, {10, 0}, {20, 40}}, true, false, false, 0, 0, 0};
  cell(written, 0, 0, 0) = {49, 1, 0, 21, 5};
  cell(written, 0, 1, 0) = {0, 0, 0, 21, 30};
  Player player(written);
  player.ticks(1);
  EXPECT_EQ(player.channel().volumeEnv.output, 32);  // 64 + 5 * -6.4
  EXPECT_EQ(player.channel().volumeEnv.point, 1);
  player.ticks(1);
  // One tick later position 6 gives 64 - 6 x 6.4 = 25.6, read as 25.
  EXPECT_EQ(player.channel().volumeEnv.output, 25);
  player.ticks(2);
  EXPECT_EQ(player.channel().volumeEnv.output, 40);  // past the last point: done there
  EXPECT_EQ(player.channel().volumeEnv.done, 1);
}

}  // namespace
