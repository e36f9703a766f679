/*
 * Tests TextPrinter and DotFont: the printer's default settings, the dot table of five-by-five
 * glyphs, and what printing lights up in the 640x480 back buffer. Each drawing test resets the GL
 * state and calls set2D before it draws. It then reads the frame back with readFrame and checks
 * single pixels or the litBox bounding box. Text positions are in overlay coordinates with y
 * running down, while frame rows run bottom-up, so a pixel lookup uses row 479 - y.
 */
#include "render/dot_text.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gl_feedback.h"
#include "gl_test_context.h"
#include "render/overlay.h"

namespace {

using rendertest::Box;
using rendertest::litBox;
using rendertest::readFrame;

// Fixture for tests that share one white printer and the same starting GL state.
class DotTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    testsupport::resetGlState();
    set2D();
    printer.setColor(1, 1, 1);
  }
  TextPrinter printer;
};

// A new printer draws opaque black with pitch and dot size 2, and each setter changes only its own
// fields.
TEST(TextPrinterSettings, DefaultsAndSettersKeepTheOtherFields) {
  TextPrinter printer;
  EXPECT_EQ(printer.color.a, 1.0f);
  EXPECT_EQ(printer.color.r, 0.0f);
  EXPECT_EQ(printer.pitch, 2.0f);
  EXPECT_EQ(printer.dotSize, 2.0f);
  printer.setAlpha(0.25f);
  printer.setColor(0.5f, 0.75f, 1.0f);
  EXPECT_EQ(printer.color.a, 0.25f);  // setColor leaves alpha alone
  EXPECT_EQ(printer.color.g, 0.75f);
  printer.setDotSize(4.0f, 3.0f);
  EXPECT_EQ(printer.pitch, 4.0f);
  EXPECT_EQ(printer.dotSize, 3.0f);
}

// Walks all 256 char values, negative ones included. Only the 44 listed characters have lit cells,
// every cell is 0 or 1, and the set size shows that no two of the 44 glyphs are alike. Capitals
// are not listed, so they draw blank.
TEST(DotFontTable, ExactlyTheFortyFourCharactersHaveDots) {
  const std::string withDots = "!#*.0123456789<>_abcdefghijklmnopqrstuvwxyz|";
  ASSERT_EQ(withDots.size(), 44u);
  std::set<Glyph> distinct;
  for (int code = -128; code < 128; ++code) {
    char ch = static_cast<char>(code);
    Glyph glyph = DotFont::glyphFor(ch);
    int lit = 0;
    for (auto cell : glyph) {
      EXPECT_TRUE(cell == 0 || cell == 1);
      lit += cell;
    }
    bool listed = code > 0 && withDots.find(ch) != std::string::npos;
    EXPECT_EQ(lit > 0, listed) << "character code " << code;
    if (listed) distinct.insert(glyph);
  }
  EXPECT_EQ(distinct.size(), 44u);  // no two glyphs alike
}

// Characters whose glyphs are not symmetric, so a swapped row or column shows.
struct GlyphCase {
  char ch;
  // Rows are separated by single spaces, so row k starts at index k * 6.
  const char* rows;  // five rows of five cells, '#' lit
};

void PrintTo(const GlyphCase& c, std::ostream* out) { *out << "'" << c.ch << "'"; }

class GlyphDotsTest : public ::testing::TestWithParam<GlyphCase> {};

// With pitch and dot size 10, cell (k, j) fills the square from (100 + 10j, 100 + 10k), and its
// centre is sampled. For example, k = 0 and j = 3 gives overlay point (135, 105), which is frame
// row 374.
TEST_P(GlyphDotsTest, EveryLitCellIsOneDotInItsRowAndColumn) {
  REQUIRE_GL();
  testsupport::resetGlState();
  set2D();
  TextPrinter printer;
  printer.setColor(1, 1, 1);
  printer.setDotSize(10, 10);
  printer.drawGlyph(100, 100, DotFont::glyphFor(GetParam().ch));
  auto frame = readFrame();
  std::string rows = GetParam().rows;
  for (int k = 0; k < 5; ++k) {
    for (int j = 0; j < 5; ++j) {
      bool expected = rows[k * 6 + j] == '#';
      int overlayX = 100 + j * 10 + 5;
      int overlayY = 100 + k * 10 + 5;
      EXPECT_EQ(frame.lit(overlayX, 479 - overlayY), expected) << "row " << k << " column " << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, GlyphDotsTest,
    ::testing::Values(GlyphCase{'4', "...#. ..##. .#.#. ##### ...#."}, GlyphCase{'7', "##### ....# ...#. ..#.. .#..."},
                      GlyphCase{'k', "#..#. #.#.. ##... #.#.. #..#."}, GlyphCase{'q', ".###. #...# #...# #..## .####"},
                      GlyphCase{'<', "...#. ..#.. .#... ..#.. ...#."}, GlyphCase{'!', "..#.. ..#.. ..#.. ..... ..#.."}),
    [](const auto& caseInfo) { return "code" + std::to_string(int(caseInfo.param.ch)); });

// Each glyph advances six cells. Twenty 'h' at pitch 2 advance 240, so centring at 320 starts at
// 200, and the last glyph's five cells end at 200 + 19 * 12 + 10 = 438. Right alignment at 400
// starts at 376 and ends at 398, because the final advance includes a blank column.
struct LayoutCase {
  const char* name;
  std::string text;
  float x, y;
  int align;
  float pitch, dotSize;
  Box expected;  // lit pixels in overlay coordinates
};

// Test names and failure messages show the case by its name.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class TextLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Only the bounding box is compared, and when either box is empty only emptiness is checked.
TEST_P(TextLayoutTest, LitPixelsSpanTheExpectedBox) {
  REQUIRE_GL();
  testsupport::resetGlState();
  set2D();
  const LayoutCase& layout = GetParam();
  TextPrinter printer;
  printer.setColor(1, 1, 1);
  printer.setDotSize(layout.pitch, layout.dotSize);
  printer.print(layout.x, layout.y, layout.text, layout.align);
  Box box = litBox(readFrame());
  EXPECT_EQ(box.empty, layout.expected.empty);
  if (box.empty || layout.expected.empty) return;
  EXPECT_EQ(box.left, layout.expected.left);
  EXPECT_EQ(box.top, layout.expected.top);
  EXPECT_EQ(box.right, layout.expected.right);
  EXPECT_EQ(box.bottom, layout.expected.bottom);
}

// 'h' has dots in its first and last columns and rows; '<' starts in column 1, '>' ends in column 3.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TextLayoutTest,
    ::testing::Values(
        LayoutCase{
            "CentredTwentyCharacters", std::string(20, 'h'), 320, 270, alignCenter, 2, 2, {false, 200, 270, 438, 280}},
        LayoutCase{"LeftStartsAtX", "hh", 100, 50, alignLeft, 2, 2, {false, 100, 50, 122, 60}},
        LayoutCase{"RightEndsAtX", "hh", 400, 50, alignRight, 2, 2, {false, 376, 50, 398, 60}},
        LayoutCase{"CapitalIsABlankAdvance", "Hhh", 100, 50, alignLeft, 2, 2, {false, 112, 50, 134, 60}},
        LayoutCase{"SpacesKeepTheirPlace", " h ", 100, 50, alignLeft, 2, 2, {false, 112, 50, 122, 60}},
        LayoutCase{"LoadingPercentage", "<5.00|100.00>", 320, 281, alignCenter, 1, 1, {false, 282, 281, 357, 286}},
        LayoutCase{"SmallDotsLeaveGaps", "|", 100, 100, alignLeft, 4, 2, {false, 108, 100, 110, 118}},
        LayoutCase{"EmptyStringDrawsNothing", "", 100, 100, alignLeft, 2, 2, {}},
        LayoutCase{"UnknownAlignmentDrawsNothing", "hh", 100, 100, 3, 2, 2, {}},
        LayoutCase{"HighBytesAreBlank", "\xe9\xff", 100, 100, alignLeft, 2, 2, {}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// At pitch 4 and dot size 2 the dots cover overlay rows 100-101, 104-105 and so on, so row 103
// falls in a gap. Column 108 is the '|' dot in glyph column 2.
TEST_F(DotTextTest, SmallDotsShowGapsBetweenRows) {
  printer.setDotSize(4, 2);
  printer.print(100, 100, "|", alignLeft);
  auto frame = readFrame();
  EXPECT_TRUE(frame.lit(108, 479 - 101));
  EXPECT_FALSE(frame.lit(108, 479 - 103));
  EXPECT_TRUE(frame.lit(108, 479 - 105));
}

// Align 3 is not a known alignment, and empty text draws nothing. In every case blending ends up
// disabled and the GL current colour holds the printer's colour and alpha.
TEST_F(DotTextTest, PrintLeavesBlendingOffAndItsColourCurrent) {
  for (int align : {0, 3}) {
    for (std::string text : {std::string(), std::string("ab")}) {
      glEnable(GL_BLEND);
      printer.setColor(0.25f, 0.5f, 1.0f);
      printer.setAlpha(0.75f);
      printer.print(10, 10, text, align);
      EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "align " << align << " text '" << text << "'";
      GLfloat current[4];
      glGetFloatv(GL_CURRENT_COLOR, current);
      EXPECT_FLOAT_EQ(current[1], 0.5f);
      EXPECT_FLOAT_EQ(current[3], 0.75f);
    }
  }
}

// The red channel inside a dot reads about half of 255, so the half-transparent red was blended
// rather than written opaque.
TEST_F(DotTextTest, TranslucentTextIsBlended) {
  printer.setColor(1, 0, 0);
  printer.setAlpha(0.5f);
  printer.setDotSize(10, 10);
  printer.print(100, 100, "h", alignLeft);
  auto pixel = testsupport::readPixel(105, 479 - 105);
  EXPECT_NEAR(pixel[0], 128, 1);
}

// The overlay is shifted 20 units left so that what lies just beyond x = 640 shows.
TEST_F(DotTextTest, GlyphsBeyondTheRightEdgeAreSkippedOthersDrawn) {
  // A shift of 20/320 in clip space is 20 pixels on the 640-wide viewport, so a glyph placed at x
  // = 640 starts at pixel 620.
  glTranslatef(-20.0f / 320.0f, 0.0f, 0.0f);
  printer.drawGlyph(640.0f, 100, DotFont::glyphFor('h'));
  Box box = litBox(readFrame());
  ASSERT_FALSE(box.empty) << "a glyph at x = 640 is drawn";
  EXPECT_EQ(box.left, 620);
  glClear(GL_COLOR_BUFFER_BIT);
  printer.drawGlyph(640.5f, 100, DotFont::glyphFor('h'));
  EXPECT_TRUE(litBox(readFrame()).empty) << "a glyph at x = 640.5 is skipped";
}

// The columns at -4 and -2 fall outside the frame, and those at 0, 2 and 4 remain, each 2 wide, so
// the box spans 0 to 6.
TEST_F(DotTextTest, GlyphsLeftOfTheOverlayAreClippedNotSkipped) {
  printer.drawGlyph(-4.0f, 100, DotFont::glyphFor('h'));  // columns at -4, -2, 0, 2, 4
  Box box = litBox(readFrame());
  ASSERT_FALSE(box.empty);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 6);
}

}  // namespace
