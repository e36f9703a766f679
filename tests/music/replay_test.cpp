/*
 * Plays small songs built by the fixtures through XmReplay one tick at a time and checks row
 * timing, order and row positions, envelopes, key-off and fadeout, voice setup, period tables and
 * auto vibrato. Each test edits a fresh basicSong with cell(), hands it to a Player, calls ticks()
 * and then reads the replay's state, the channel or a mixer voice slot. Parameterized suites keep
 * each case's inputs next to the per-tick values it expects, and fixtures::CaseName names the
 * cases. The timing cases show that the unedited song runs at speed 3, so rows begin on ticks 0,
 * 3, 6 and so on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.h"

namespace {

using fixtures::basicSong;
using fixtures::cell;
using fixtures::Player;

TEST(Tempo, FramesPerTickForEveryTempoAt44100) {
  // framesPerTick divides rate × 5 by 2 × bpm in integers, so fractions are dropped: at 144 BPM,
  // 220500 / 288 = 765.625 gives 765, while 125 BPM divides evenly to 882.
  for (int bpm = 32; bpm <= 255; ++bpm) EXPECT_EQ(XmReplay::framesPerTick(bpm, 44100), 44100 * 5 / (2 * bpm)) << bpm;
  EXPECT_EQ(XmReplay::framesPerTick(144, 44100), 765);
  EXPECT_EQ(XmReplay::framesPerTick(125, 44100), 882);
}

// Ticks (counted from 0) on which rows start, for a row-0 cell with the given effect.
struct TimingCase {
  const char* name;
  // The effect and parameter are written to row 1 of pattern 0, channel 0, so their effect shows
  // from tick 3 on; effect 0 with parameter 0 leaves the default timing.
  std::uint8_t effect, param;
  // These are ticks counted from the first call at which the replay's tick counter reads 0 before
  // that tick is played.
  std::vector<int> rowStartTicks;
};

class RowTimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(RowTimingTest, RowsStartOnTheirTicks) {
  const TimingCase& c = GetParam();
  xmwriter::Song written = basicSong();
  cell(written, 0, 1, 0).effect = c.effect;
  cell(written, 0, 1, 0).param = c.param;
  Player player(written);
  std::vector<int> starts;
  for (int tick = 0; tick < 20; ++tick) {
    // The counter is read before each tick is played, so a zero marks a tick on which a new row is
    // processed.
    if (player.replay.state().tick == 0) starts.push_back(tick);
    player.ticks(1);
  }
  EXPECT_EQ(starts, c.rowStartTicks);
}

// PatternDelay2 holds row 1 for three rows' worth of ticks (3 × 3 = 9), so row 2 starts at tick
// 12. Speed0 makes every tick from 3 on start a row. Speed5 spaces rows 5 ticks apart from tick 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowTimingTest,
    ::testing::Values(TimingCase{"Speed3", 0, 0, {0, 3, 6, 9, 12, 15, 18}},
                      TimingCase{"PatternDelay2", 0xE, 0xE2, {0, 3, 12, 15, 18}},
                      TimingCase{"Speed0", 0xF, 0x00, {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
                      TimingCase{"Speed5", 0xF, 0x05, {0, 3, 8, 13, 18}}),
    fixtures::CaseName());

// The test uses patterns of 2 and 3 rows in orders {0, 1, 0} with restart position 1. After the
// last order the song goes on at order 1, not order 0.
TEST(Position, SongContinuesAtTheRestartPositionAfterTheLastOrder) {
  xmwriter::Song written = basicSong();
  written.patterns.resize(2);
  written.patterns[0].rows = 2;
  written.patterns[1].rows = 3;
  written.orders = {0, 1, 0};
  written.restartPosition = 1;
  Player player(written);
  std::vector<std::pair<int, int>> visited;
  for (int tick = 0; tick < 3 * 10; ++tick) {
    // On a row's first tick the position is recorded after that tick has run, so each entry is the
    // order and row just processed; 30 ticks at speed 3 give ten rows.
    if (player.replay.state().tick == 0) {
      player.ticks(1);
      visited.emplace_back(player.replay.state().order, player.replay.state().row);
    } else {
      player.ticks(1);
    }
  }
  std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2},
                                               {2, 0}, {2, 1}, {1, 0}, {1, 1}, {1, 2}};
  EXPECT_EQ(visited, expected);
}

TEST(Position, BreakToARowPastTheTargetPatternPlaysItFromRow0) {
  xmwriter::Song written = basicSong();
  // Speed 1 makes every tick a row, so each sample taken in the loop is one row.
  written.speed = 1;
  written.patterns.resize(2);
  written.patterns[0].rows = 4;
  written.patterns[1].rows = 6;
  written.orders = {0, 1, 0};
  cell(written, 0, 1, 0) = {0, 0, 0, 0xD, 0x40};  // row 40 of a 6-row pattern
  Player player(written);
  std::vector<std::pair<int, int>> visited;
  for (int tick = 0; tick < 12; ++tick) {
    player.ticks(1);
    visited.emplace_back(player.replay.state().order, player.replay.playingRow());
  }
  // The break on row 1 jumps to row 0 of the next order. In order 2 it fires again, and with no
  // order left the song goes back to order 0.
  std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {1, 3},
                                               {1, 4}, {1, 5}, {2, 0}, {2, 1}, {0, 0}, {0, 1}};
  EXPECT_EQ(visited, expected);
}

TEST(Position, PatternLoopToARowPastThePatternLoopsFromRow0) {
  xmwriter::Song written = basicSong();
  written.speed = 1;
  written.patterns.resize(2);
  written.patterns[0].rows = 8;
  written.patterns[1].rows = 4;
  written.orders = {0, 1};
  cell(written, 0, 6, 0) = {0, 0, 0, 0xE, 0x60};  // loop mark at row 6
  cell(written, 1, 2, 0) = {0, 0, 0, 0xE, 0x61};  // loop once, in a 4-row pattern
  Player player(written);
  // Eight ticks at speed 1 play all of pattern 0, passing the loop mark at row 6 without any loop
  // count.
  player.ticks(8);
  std::vector<std::pair<int, int>> visited;
  for (int tick = 0; tick < 8; ++tick) {
    player.ticks(1);
    visited.emplace_back(player.replay.state().order, player.replay.playingRow());
  }
  // The loop in pattern 1 refers to the row 6 mark. With only 4 rows it goes back to row 0
  // instead, plays rows 0 to 2 once more, then row 3, and the song moves on to order 0.
  std::vector<std::pair<int, int>> expected = {{1, 0}, {1, 1}, {1, 2}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 0}};
  EXPECT_EQ(visited, expected);
}

struct EnvelopeCase {
  const char* name;
  std::vector<xmwriter::EnvelopePoint> points;
  bool sustain, loop;
  std::uint8_t sustainPoint, loopStart, loopEnd;
  int keyOffRow;             // -1: never released
  std::vector<int> outputs;  // the volume envelope output after each tick
};

class VolumeEnvelopeTest : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(VolumeEnvelopeTest, OutputsPerTick) {
  const EnvelopeCase& c = GetParam();
  xmwriter::Song written = basicSong();
  // The volume envelope is switched on, and the case supplies its points, sustain and loop flags,
  // and point indices.
  written.instruments[0].volumeEnvelope = {c.points, true, c.sustain, c.loop, c.sustainPoint, c.loopStart, c.loopEnd};
  // Note 49 with instrument 1 starts on row 0, and the first output is read after that tick.
  cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  if (c.keyOffRow >= 0) cell(written, 0, c.keyOffRow, 0).note = xmwriter::KEY_OFF;
  Player player(written);
  std::vector<int> outputs;
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    player.ticks(1);
    outputs.push_back(player.channel().volumeEnv.output);
  }
  EXPECT_EQ(outputs, c.outputs);
}

// FallsInTruncatedSteps drops 6.4 per tick from 64 and keeps the integer part: 57.6 gives 57 and
// 51.2 gives 51. HoldsAtSustainUntilReleased reaches point 1 (x 4, value 32) on the fifth tick and
// stays there past the key-off on row 2, which at speed 3 is the seventh tick. It then falls by 8
// per tick. In the third case x 4 is the loop end, so the next tick is back at x 1.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeEnvelopeTest,
                         ::testing::Values(EnvelopeCase{"FallsInTruncatedSteps",
                                                        {{0, 64}, {10, 0}},
                                                        false,
                                                        false,
                                                        0,
                                                        0,
                                                        0,
                                                        -1,
                                                        {64, 57, 51, 44, 38, 32, 25, 19, 12, 6, 0, 0, 0}},
                                           EnvelopeCase{"HoldsAtSustainUntilReleased",
                                                        {{0, 64}, {4, 32}, {8, 0}},
                                                        true,
                                                        false,
                                                        1,
                                                        0,
                                                        0,
                                                        2,
                                                        {64, 56, 48, 40, 32, 32, 32, 24, 16, 8, 0, 0}},
                                           EnvelopeCase{"LoopEndingOnTheLastPointNeverFinishes",
                                                        {{0, 0}, {2, 64}, {4, 0}},
                                                        false,
                                                        true,
                                                        0,
                                                        0,
                                                        2,
                                                        -1,
                                                        {0, 32, 64, 32, 0, 32, 64, 32, 0, 32}},
                                           // Arriving at the loop end (point 1) jumps forward to the loop start (point
                                           // 2) and goes on from there.
                                           EnvelopeCase{"LoopStartAfterItsEndJumpsForward",
                                                        {{0, 64}, {2, 32}, {4, 16}, {6, 0}},
                                                        false,
                                                        true,
                                                        0,
                                                        2,
                                                        1,
                                                        -1,
                                                        {64, 48, 16, 8, 0, 0, 0}}),
                         fixtures::CaseName());

TEST(KeyOff, NoteByte255InTheFileReleasesLike97) {
  // Both release bytes run through the same song and the same checks.
  for (std::uint8_t release : {std::uint8_t{97}, std::uint8_t{255}}) {
    xmwriter::Song written = basicSong();
    cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
    cell(written, 0, 1, 0).note = release;
    Player player(written);
    // Three ticks play row 0; the fourth starts row 1, where the release byte sits.
    player.ticks(3);
    EXPECT_EQ(player.channel().keyOff, 0);
    EXPECT_GT(player.voice().volume, 0);
    player.ticks(1);
    EXPECT_EQ(player.channel().keyOff, 1) << int(release);
    EXPECT_EQ(player.voice().volume, 0) << int(release);  // no volume envelope: silent at once
    EXPECT_EQ(player.channel().note, 48);                 // the note itself is kept
  }
}

struct PanEnvelopeCase {
  const char* name;
  std::uint8_t samplePanning;
  std::vector<xmwriter::EnvelopePoint> points;
  std::vector<int> pans;  // the voice's panning after each tick
};

class PanEnvelopeTest : public ::testing::TestWithParam<PanEnvelopeCase> {};

TEST_P(PanEnvelopeTest, PanningFollowsTheEnvelopeBeyond64) {
  const PanEnvelopeCase& c = GetParam();
  // The case sets this constant sample's panning, and the voice's pan starts from it.
  xmwriter::Sample sample = fixtures::constantSample(1000);
  sample.panning = c.samplePanning;
  xmwriter::Song written = basicSong(sample);
  // Only the panning envelope is enabled; its sustain and loop stay off.
  written.instruments[0].panEnvelope = {c.points, true, false, false, 0, 0, 0};
  cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  Player player(written);
  std::vector<int> pans;
  for (std::size_t i = 0; i < c.pans.size(); ++i) {
    player.ticks(1);
    pans.push_back(player.voice().pan);
  }
  EXPECT_EQ(pans, c.pans);
}

// With panning 40 the envelope moves the panning by (output - 32) once: 40 + output - 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanEnvelopeTest,
    ::testing::Values(PanEnvelopeCase{"Flat100", 40, {{0, 100}, {4, 100}}, {108, 108, 108, 108, 108, 108}},
                      PanEnvelopeCase{"RisingTo200", 40, {{0, 64}, {4, 200}}, {72, 106, 140, 174, 208, 208}},
                      PanEnvelopeCase{"LimitedTo255", 128, {{0, 64}, {2, 1000}}, {255, 255, 255, 255}},
                      // 16.16 values of points past 32767 wrap in 32 bits: defined, and limited to 0..255.
                      PanEnvelopeCase{"HighestPoint", 40, {{0, 0}, {2, 65535}, {4, 0}}, {8, 255, 7, 255, 8, 8}}),
    fixtures::CaseName());

TEST(KeyOff, ReleasedNoteWithoutEnvelopeIsSilentAtOnce) {
  xmwriter::Song written = basicSong();
  cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  cell(written, 0, 1, 0) = {0, 0, 0, 20, 0};  // K00
  Player player(written);
  // Row 1 starts on the fourth tick, and K00 releases the note on that tick.
  player.ticks(3);
  EXPECT_GT(player.voice().volume, 0);
  player.ticks(1);
  EXPECT_EQ(player.channel().keyOff, 1);
  EXPECT_EQ(player.voice().volume, 0);
  EXPECT_EQ(player.voice().targetLeft, 0);
}

TEST(KeyOff, FadeoutLowersTheVolumeEveryTickAfterRelease) {
  xmwriter::Song written = basicSong();
  written.instruments[0].fadeout = 8192;  // 16384 per tick
  // A flat, enabled volume envelope keeps the released note sounding, so only the fadeout changes
  // its volume.
  written.instruments[0].volumeEnvelope = {{{0, 64}, {100, 64}}, true, false, false, 0, 0, 0};
  cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  cell(written, 0, 1, 0).note = xmwriter::KEY_OFF;
  Player player(written);
  player.ticks(3);
  // Before the release the fadeout stands at its full value of 65536.
  EXPECT_EQ(player.channel().fadeout, 65536);
  std::vector<int> fadeouts, volumes;
  for (int i = 0; i < 5; ++i) {
    player.ticks(1);
    fadeouts.push_back(player.channel().fadeout);
    volumes.push_back(player.voice().volume);
  }
  EXPECT_EQ(fadeouts, (std::vector<int>{49152, 32768, 16384, 0, 0}));
  EXPECT_EQ(volumes, (std::vector<int>{95, 63, 31, 0, 0}));  // floor(127.5 * fadeout / 65536)
}

TEST(Notes, FullVolumeAndCentrePanningGiveTheVoiceItsGains) {
  xmwriter::Song written = basicSong();
  cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  Player player(written);
  player.ticks(1);
  const VoiceSlot& voice = player.voice();
  EXPECT_EQ(voice.volume, 127);  // 64 * 64 * 65536 * 64 * 255 / 2^35, floored
  EXPECT_EQ(voice.pan, 128);
  // Both gains come to 63: 128 × 127 / 255 = 63.7 and 127 × 127 / 255 = 63.25, floored.
  EXPECT_EQ(voice.targetLeft, 128 * 127 / 255);
  EXPECT_EQ(voice.targetRight, 127 * 127 / 255);
  EXPECT_NEAR(player.step(), 8363.0 / 44100.0, 1e-9);  // C-4 at the period 4608
}

TEST(Notes, ChannelWithoutInstrumentStaysSilent) {
  xmwriter::Song written = basicSong();
  // Instrument 0 gives the voice a sample but leaves its volume at 0.
  cell(written, 0, 0, 0) = {49, 0, 0, 0, 0};
  Player player(written);
  player.ticks(1);
  EXPECT_NE(player.voice().sample, nullptr);
  EXPECT_EQ(player.voice().volume, 0);
}

TEST(Notes, UnknownInstrumentOrSampleSlotPlaysTheEmptySample) {
  xmwriter::Song written = basicSong();
  written.instruments[0].sampleMap[60] = 5;   // a slot the instrument does not have
  cell(written, 0, 0, 0) = {49, 7, 0, 0, 0};  // instrument 7 of 1
  // Note 61 picks sample map entry 60, which was just pointed at slot 5.
  cell(written, 0, 1, 0) = {61, 1, 0, 0, 0};
  Player player(written);
  // The first tick plays row 0 with instrument 7, which gives the empty sample.
  player.ticks(1);
  EXPECT_EQ(player.voice().sample, &emptySample);
  std::vector<float> buffer(2 * 100);
  // The buffer holds two floats per frame for 100 frames; mixing a voice on the empty sample
  // clears its sample pointer.
  player.replay.mixer().mixVoices(buffer.data(), 100);
  EXPECT_EQ(player.voice().sample, nullptr);  // stopped without reading
  // Three more ticks reach the start of row 1.
  player.ticks(3);
  EXPECT_EQ(player.voice().sample, &emptySample);
  EXPECT_EQ(player.channel().instrument, 0);
}

TEST(Notes, NewNoteHandsTheSoundingOneToThePartnerSlot) {
  // The test uses a long constant sample and two channels; the notes go to channel 1.
  xmwriter::Song written = basicSong(fixtures::constantSample(100000), 2);
  cell(written, 0, 0, 1) = {49, 1, 0, 0, 0};
  cell(written, 0, 1, 1) = {61, 1, 0, 0, 0};
  Player player(written);
  player.ticks(3);
  EXPECT_EQ(player.channel(1).voice, 1);
  // Moving the sounding slot's position lets the checks below show that the handed-over voice
  // keeps playing from where it was.
  player.replay.mixer().slot(1).position = 500;
  player.ticks(1);
  // The new note on row 1 goes to slot 33, 32 above the old one, while slot 1 ramps down from its
  // old position.
  EXPECT_EQ(player.channel(1).voice, 33);
  const VoiceSlot& old = player.replay.mixer().slot(1);
  const VoiceSlot& fresh = player.replay.mixer().slot(33);
  EXPECT_NE(old.sample, nullptr);  // still sounding, ramping down
  EXPECT_EQ(old.volume, 0);
  EXPECT_EQ(old.targetLeft, 0);
  EXPECT_EQ(old.targetRight, 0);
  EXPECT_EQ(old.position, 500u);
  EXPECT_EQ(fresh.index, 33);
  EXPECT_EQ(fresh.position, 0u);
  EXPECT_EQ(fresh.levelLeft, 0);
  EXPECT_EQ(fresh.rampFramesLeft, 0);
  EXPECT_GT(fresh.targetLeft, 0);
  EXPECT_NEAR(player.step(1), 2 * 8363.0 / 44100.0, 1e-6);  // an octave up
  // The next note goes back to the first slot.
  player.ticks(2);
  // Two ticks finish row 1, and processTick runs the first tick of row 2.
  player.replay.processTick();
  EXPECT_EQ(player.channel(1).voice, 33);  // row 2 has no note
}

TEST(Notes, TonePortamentoCellKeepsNoteAndPeriodButResetsWithInstrument) {
  xmwriter::Song written = basicSong();
  cell(written, 0, 0, 0) = {49, 1, 0x20, 0, 0};  // volume 16
  cell(written, 0, 1, 0) = {61, 1, 0, 3, 0};
  Player player(written);
  player.ticks(3);
  EXPECT_EQ(player.channel().volume, 16);
  // This is the period sounding before row 1, which tone portamento leaves unchanged on its first
  // tick.
  int period = player.channel().period;
  player.ticks(1);
  EXPECT_EQ(player.channel().note, 48);
  // notePeriod holds the target for note index 60 on the linear table: 7680 − 60 × 64 = 3840.
  EXPECT_EQ(player.channel().notePeriod, 7680 - 60 * 64);
  EXPECT_EQ(player.channel().period, period);
  EXPECT_EQ(player.channel().volume, 64);  // the instrument number reset it
  EXPECT_EQ(player.channel().voice, 0);    // no new note started
}

TEST(Periods, LinearAndAmigaTables) {
  xmwriter::Song written = basicSong();
  Player linear(written);
  // The linear table gives 7680 − 64 × note − finetune / 2, so note 48 gives 7680 − 3072 = 4608.
  EXPECT_EQ(linear.replay.notePeriodOf(48, 0), 4608);
  EXPECT_EQ(linear.replay.notePeriodOf(48, -3), 4608 + 1);  // finetune / 2 truncates toward zero
  EXPECT_EQ(linear.replay.notePeriodOf(0, 127), 7680 - 63);
  written.linearFrequencies = false;
  Player amiga(written);
  // The Amiga table halves its period per octave: 1712 for note 48 and 856 twelve notes up.
  EXPECT_EQ(XmReplay::amigaPeriod(48, 0), 1712);
  EXPECT_EQ(XmReplay::amigaPeriod(60, 0), 856);
  EXPECT_EQ(amiga.replay.notePeriodOf(48, 0), 1712);
  // Finetune ±64 lands halfway toward the neighbouring note's period, with the difference scaled
  // by 64/128.
  int up = XmReplay::amigaPeriod(48, 64);
  int down = XmReplay::amigaPeriod(48, -64);
  EXPECT_EQ(up, 1712 - (1712 - XmReplay::amigaPeriod(49, 0)) * 64 / 128);
  EXPECT_EQ(down, 1712 + (XmReplay::amigaPeriod(47, 0) - 1712) * 64 / 128);
  cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  Player playing(written);
  playing.ticks(1);
  // On the Amiga table the frequency is 14317056 divided by the period in integers, which gives
  // 8362 for period 1712.
  EXPECT_NEAR(playing.step(), (14317056 / 1712) / 44100.0, 1e-9);
}

TEST(Periods, TheLowestPitchIs100Hz) {
  // Portamento down without limit on the lowest note, with both tables: the
  // step the mixer gets bottoms out at 100 / 44100 (the mixer's bounds tests
  // start from this step).
  for (bool linear : {true, false}) {
    xmwriter::Song written = basicSong();
    written.linearFrequencies = linear;
    // Speed 31 gives each row 31 ticks of 0xFF portamento down.
    written.speed = 31;
    for (int row = 0; row < 64; ++row) cell(written, 0, row, 0) = {0, 0, 0, 2, 0xFF};
    // Row 0 also starts the lowest note with instrument 1.
    cell(written, 0, 0, 0) = {1, 1, 0, 2, 0xFF};
    Player player(written);
    player.ticks(31 * 64);
    EXPECT_EQ(player.voice().stepInteger, 0u) << linear;
    // The step is 32.32 fixed point, with integer part 0 and fraction 100 × 2^32 / 44100.
    EXPECT_EQ(player.voice().stepFraction, static_cast<std::uint32_t>((std::uint64_t{100} << 32) / 44100)) << linear;
  }
}

struct AutoVibratoCase {
  const char* name;
  std::uint8_t type, sweep, rate;
  std::vector<int> deltas;  // periodDelta after each tick
};

class AutoVibratoTest : public ::testing::TestWithParam<AutoVibratoCase> {};

TEST_P(AutoVibratoTest, PeriodDeltaPerTick) {
  const AutoVibratoCase& c = GetParam();
  xmwriter::Song written = basicSong();
  written.instruments[0].vibratoType = c.type;
  // Depth 64 makes the full swing ±64 in periodDelta, as the square case shows.
  written.instruments[0].vibratoDepth = 64;
  written.instruments[0].vibratoSweep = c.sweep;
  written.instruments[0].vibratoRate = c.rate;
  cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  Player player(written);
  std::vector<int> deltas;
  for (std::size_t i = 0; i < c.deltas.size(); ++i) {
    player.ticks(1);
    deltas.push_back(player.channel().periodDelta);
  }
  EXPECT_EQ(deltas, c.deltas);
}

// At rate 64 each tick moves a quarter of the cycle, so the fifth value repeats the first. The
// sweep case uses rate 0 and sweep 4, so the square shape's depth grows by 16 per tick until it
// reaches 64 after four ticks.
INSTANTIATE_TEST_SUITE_P(Cases, AutoVibratoTest,
                         ::testing::Values(AutoVibratoCase{"Sine", 0, 0, 64, {0, 63, 0, -63, 0}},
                                           AutoVibratoCase{"Square", 1, 0, 64, {64, 64, -64, -64, 64}},
                                           AutoVibratoCase{"RampDown", 2, 0, 64, {0, -32, 64, 32, 0}},
                                           AutoVibratoCase{"RampUp", 3, 0, 64, {0, 32, 64, -32, 0}},
                                           AutoVibratoCase{"UnknownShapeIsFlat", 7, 0, 64, {0, 0, 0, 0, 0}},
                                           AutoVibratoCase{"SweepGrowsTheDepth", 1, 4, 0, {0, 16, 32, 48, 64, 64}}),
                         fixtures::CaseName());

}  // namespace
