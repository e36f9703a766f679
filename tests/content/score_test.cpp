// The score notation: what each line form puts into the parts and orders,
// and the mistakes it refuses with the line where they are.
#include <gtest/gtest.h>

#include "songgen/score.h"

namespace {

using songgen::parseScore;

const char* const INSTRUMENTS =
    "instrument kick\n"
    "  synth kick\n"
    "end\n"
    "instrument lead\n"
    "  synth osc saw voices=3\n"
    "  pitch A-4\n"
    "  loop forward 0.2\n"
    "  volenv 0:0 10:64 20:40 sustain 2\n"
    "end\n";

// A whole song around the given parts and first order line; the other 27 orders are empty.
std::string song(const std::string& parts, const std::string& firstOrder = "order 0") {
  // Lanes follow the parts: drums takes channel 0, and lead:2 takes channels 1 and 2.
  std::string text = std::string(INSTRUMENTS) + parts + "lanes drums lead:2\n" + firstOrder + "\n";
  // Together with the first order line this gives orders 0 to 27, the 28 a song needs; the range
  // names no parts, so those orders stay empty.
  text += "order 1-27\n";
  return text;
}

// '*8' marks every 8th row from 0 (rows 0 and 8), '*8+4' does the same shifted by 4 (rows 4 and
// 12), and '2,3' lists rows. Counting C-0 as 1, C-4 is note 49 and D-4 is note 51.
TEST(ScoreNotation, RowFormsFillTheirRows) {
  auto result = parseScore(
      song("part beat 16\n  *8 C-4 kick v64\n  *8+4 C-4 kick v20\n  2,3 D-4 kick\nend\n", "order 0 drums=beat"));
  ASSERT_TRUE(result.ok()) << result.error;
  const auto& part = result.score.parts.at("beat");
  ASSERT_EQ(part.rows, 16);
  std::vector<int> expectedNotes(16, 0);
  for (int row : {0, 8}) expectedNotes[row] = 49;
  for (int row : {4, 12}) expectedNotes[row] = 49;
  for (int row : {2, 3}) expectedNotes[row] = 51;
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(part.cells[row][0].note, expectedNotes[row]) << "row " << row;
  }
  // A 'vN' volume is stored as 0x10 + N, so v64 becomes 0x50; a row written without one keeps
  // volume 0.
  EXPECT_EQ(part.cells[8][0].volume, 0x10 + 64);
  EXPECT_EQ(part.cells[12][0].volume, 0x10 + 20);
  EXPECT_EQ(part.cells[3][0].volume, 0);
  EXPECT_EQ(result.score.orders[0].at("drums").part, "beat");
}

TEST(ScoreNotation, LaterLinesAddToCellsAndDashClears) {
  // Part p has 8 rows and 2 channels, with '|' between the channel cells. '*1' puts 7F8 on every
  // row of channel 0 and V82 on channel 1, and '4 -' then empties row 4 of channel 0.
  auto result = parseScore(song("part p 8 2\n  0 A-4 lead v40 | C-5 lead\n  *1 ... .. 7F8 | ... .. V82\n  4 -\nend\n"));
  ASSERT_TRUE(result.ok()) << result.error;
  const auto& cells = result.score.parts.at("p").cells;
  // Row 0 keeps its note and volume from the first line and gains the effect from the '*1' line,
  // so later lines merge into cells; 7F8 splits into effect 7 and param 0xF8.
  EXPECT_EQ(cells[0][0].note, 58);
  EXPECT_EQ(cells[0][0].volume, 0x10 + 40);
  EXPECT_EQ(cells[0][0].effect, 7);
  EXPECT_EQ(cells[0][0].param, 0xF8);
  EXPECT_EQ(cells[0][1].note, 61);
  EXPECT_EQ(cells[0][1].volume, 0x82);
  EXPECT_EQ(cells[5][0].effect, 7);
  EXPECT_FALSE(cells[4][0].hasEffect) << "'-' clears the cell";
  EXPECT_EQ(cells[4][1].volume, 0x82) << "a single piece touches only the first channel";
}

TEST(ScoreNotation, CopiesTransposeRepeatWrapAndReplace) {
  // motif holds A-4 (58) with effect A at row 0 and a key-off at row 2. '@2 motif+3 x2' lays it
  // down twice from row 2 (rows 2 to 9), three semitones up. '@14 motif-12 v20 =kick' lays it from
  // row 14 an octave down, with volume and instrument replaced.
  auto result =
      parseScore(song("part motif 4\n  0 A-4 lead v40 A02\n  2 === ..\nend\n"
                      "part whole 16\n  @2 motif+3 x2\n  @14 motif-12 v20 =kick\nend\n"));
  ASSERT_TRUE(result.ok()) << result.error;
  const auto& cells = result.score.parts.at("whole").cells;
  for (int row : {2, 6}) {
    EXPECT_EQ(cells[row][0].note, 58 + 3) << row;
    EXPECT_EQ(cells[row][0].instrument, "lead");
    EXPECT_EQ(cells[row][0].effect, 0xA);
  }
  for (int row : {4, 8}) EXPECT_EQ(cells[row][0].note, 97) << "key-off is not transposed";
  EXPECT_EQ(cells[10][0].note, 0);
  EXPECT_EQ(cells[14][0].note, 58 - 12);
  EXPECT_EQ(cells[14][0].instrument, "kick");
  EXPECT_EQ(cells[14][0].volume, 0x10 + 20);
  // The second copy covers rows 14 to 17; rows 16 and 17 wrap to 0 and 1, so motif's key-off at
  // row 2 lands on row 0.
  EXPECT_EQ(cells[0][0].note, 97) << "the copy wraps past the end of the part";
}

TEST(ScoreNotation, OrdersCopyEarlierOrdersAndDropLanes) {
  // 'like N' starts from order N's lanes, '-drums' drops a lane and 'drums=beat' sets one. Orders
  // 1 to 3 therefore hold only lead=tune+5, and orders 4 to 27 add drums back.
  std::string text = std::string(INSTRUMENTS) +
                     "part beat 8\n  0 C-4 kick\nend\npart tune 8\n  0 A-4 lead\nend\n"
                     "lanes drums lead:2\n"
                     "order 0 drums=beat lead=tune+5\n"
                     "order 1-3 like 0 -drums\n"
                     "order 4-27 like 1 drums=beat\n";
  auto result = parseScore(text);
  ASSERT_TRUE(result.ok()) << result.error;
  const auto& orders = result.score.orders;
  ASSERT_EQ(orders.size(), 28u);
  EXPECT_EQ(orders[0].at("lead").transpose, 5);
  EXPECT_EQ(orders[3].count("drums"), 0u);
  EXPECT_EQ(orders[3].at("lead").part, "tune");
  EXPECT_EQ(orders[27].at("drums").part, "beat");
  EXPECT_EQ(result.score.lanes[1].firstChannel, 1);
  EXPECT_EQ(result.score.lanes[1].channels, 2);
}

TEST(ScoreNotation, InstrumentSettingsAreRead) {
  auto result = parseScore(song(""));
  ASSERT_TRUE(result.ok()) << result.error;
  // Index 1 is lead, the second instrument in INSTRUMENTS. 'pitch A-4' reads as 57, one below the
  // 58 that parseNoteName gives for A-4. A volenv line that names no loop leaves loopStart at -1.
  const auto& lead = result.score.instruments[1];
  EXPECT_EQ(lead.synth, "osc");
  EXPECT_EQ(lead.waveform, "saw");
  EXPECT_EQ(lead.parameters.at("voices"), 3.0);
  EXPECT_EQ(lead.pitchNote, 57);
  EXPECT_EQ(lead.loop, songgen::LoopMode::forward);
  ASSERT_EQ(lead.volumeEnvelope.points.size(), 3u);
  EXPECT_EQ(lead.volumeEnvelope.points[1].x, 10);
  EXPECT_EQ(lead.volumeEnvelope.sustain, 2);
  EXPECT_EQ(lead.volumeEnvelope.loopStart, -1);
}

// 'what' names the generated test case. 'expected' only has to appear somewhere in the error, so
// cases without a line number match on wording alone.
struct BadScore {
  const char* what;
  std::string text;
  const char* expected;  // part of the error message, with its line
};

class ScoreMistakes : public ::testing::TestWithParam<BadScore> {};

TEST_P(ScoreMistakes, AreRefusedWithTheirLine) {
  auto result = parseScore(GetParam().text);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error.find(GetParam().expected), std::string::npos) << result.error;
}

// C-7 is note 85, so +12 gives 97, past B-7 (96). 12 rows do not divide 128, and row 8 lies
// outside an 8-row part. Lanes of 20 and 13 channels need 33. The envelope's x values 0, 10, 5 go
// back. A 0.3 second loop is longer than a 0.2 second sample. Cases built without INSTRUMENTS
// count their lines from 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreMistakes,
    ::testing::Values(
        BadScore{"SpeedEffect", song("part p 8\n  0 C-4 kick F06\nend\n"), "line 11: effect 'F06'"},
        BadScore{"TempoEffect", song("part p 8\n  0 ... .. F90\nend\n"), "line 11: effect 'F90'"},
        BadScore{"PositionJump", song("part p 8\n  0 ... .. B00\nend\n"), "would change"},
        BadScore{"PatternBreak", song("part p 8\n  0 ... .. D00\nend\n"), "would change"},
        BadScore{"PatternLoop", song("part p 8\n  0 ... .. E62\nend\n"), "would change"},
        BadScore{"PatternDelay", song("part p 8\n  0 ... .. EE1\nend\n"), "would change"},
        BadScore{"UnknownInstrument", song("part p 8\n  0 C-4 snare\nend\n"), "line 11: unknown instrument 'snare'"},
        BadScore{"RowsNotDividing128", song("part p 12\nend\n"), "line 10: part rows must divide 128"},
        BadScore{"RowOutsidePart", song("part p 8\n  8 C-4 kick\nend\n"), "line 11: bad row list"},
        BadScore{"BadNote", song("part p 8\n  0 H-4 kick\nend\n"), "line 11: bad cell"},
        BadScore{"TooManyCells", song("part p 8\n  0 C-4 kick | C-4 kick\nend\n"), "line 11: more cells"},
        BadScore{"UnterminatedPart", song("part p 8\n  0 C-4 kick\n"), "line 10: block has no 'end'"},
        BadScore{"MissingOrders", std::string(INSTRUMENTS) + "lanes a\norder 0-26\n", "the song needs 28 orders"},
        BadScore{"OrdersOutOfSequence", std::string(INSTRUMENTS) + "lanes a\norder 1\n",
                 "line 11: orders must be given in sequence"},
        BadScore{"PartWiderThanLane", song("part p 8 3\nend\n", "order 0 lead=p"), "wider than lane 'lead'"},
        BadScore{"UnknownPart", song("", "order 0 lead=nothing"), "unknown part 'nothing'"},
        BadScore{"TransposedOutOfRange", song("part p 8\n  0 C-7 lead\nend\n", "order 0 lead=p+12"),
                 "transposed out of range"},
        BadScore{"TooManyChannels", std::string(INSTRUMENTS) + "lanes a:20 b:13\n", "line 10: lanes need more than 32"},
        BadScore{"EnvelopeGoingBack", std::string("instrument x\n  synth kick\n  volenv 0:64 10:0 5:3\nend\n"),
                 "line 3: bad instrument setting"},
        BadScore{"LoopLongerThanSample",
                 std::string("instrument x\n  synth osc\n  length 0.2\n  loop forward 0.3\nend\n"),
                 "line 1: loop longer"},
        BadScore{"UnknownKeyword", std::string("tempo 150\n"), "line 1: unknown keyword 'tempo'"}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

// Notes count semitones from C-0 as 1, twelve per octave, so A-4 is 1 + 4*12 + 9 = 58 and B-7 is
// 96. '===' is key-off 97 and '...' is no note, 0. C-8 is past the range, E# is not a name, and a
// name missing its middle character is refused; each of these gives -1.
TEST(ScoreNotation, NoteNames) {
  EXPECT_EQ(songgen::parseNoteName("C-0"), 1);
  EXPECT_EQ(songgen::parseNoteName("C#0"), 2);
  EXPECT_EQ(songgen::parseNoteName("A-4"), 58);
  EXPECT_EQ(songgen::parseNoteName("B-7"), 96);
  EXPECT_EQ(songgen::parseNoteName("==="), 97);
  EXPECT_EQ(songgen::parseNoteName("..."), 0);
  EXPECT_EQ(songgen::parseNoteName("C-8"), -1);
  EXPECT_EQ(songgen::parseNoteName("E#4"), -1);
  EXPECT_EQ(songgen::parseNoteName("C4"), -1);
}

}  // namespace
