/*
 * Draws dot-matrix text. A 256-entry glyph table is built at compile time from the picture
 * strings, DotFont looks characters up in it, and TextPrinter draws each lit cell as a square
 * through fillRect. The colour, pitch and dot size are plain state: setColor, setAlpha and
 * setDotSize change them, and every later print uses them. print works out the alignment offset
 * and steps through the glyphs, and drawGlyph turns one glyph into its squares.
 */
#include "render/dot_text.h"

#include <GL/gl.h>

#include <string_view>

#include "render/overlay.h"

namespace {

struct GlyphPicture {
  char ch;
  // Five rows of five cells, top row first: '#' lit, '.' unlit.
  std::string_view rows;
};

constexpr GlyphPicture GLYPH_PICTURES[] = {
    {'!', "..#.. ..#.. ..#.. ..... ..#.."}, {'#', ".#.#. ##### .#.#. ##### .#.#."},
    {'*', "#.#.# .###. ##### .###. #.#.#"}, {'.', "..... ..... ..... .##.. .##.."},
    {'0', ".###. #...# #.#.# #...# .###."}, {'1', "...#. ..##. .#.#. ...#. ...#."},
    {'2', ".###. #...# ..##. .#... #####"}, {'3', ".###. #...# ..##. #...# .###."},
    {'4', "...#. ..##. .#.#. ##### ...#."}, {'5', "##### #.... ####. ....# ####."},
    {'6', ".###. #.... ####. #...# .###."}, {'7', "##### ....# ...#. ..#.. .#..."},
    {'8', ".###. #...# .###. #...# .###."}, {'9', ".###. #...# .#### ....# .###."},
    {'<', "...#. ..#.. .#... ..#.. ...#."}, {'>', ".#... ..#.. ...#. ..#.. .#..."},
    {'_', "..... ..... ..... ..... #####"}, {'a', "..#.. .#.#. #...# ##### #...#"},
    {'b', "####. #...# ####. #...# ####."}, {'c', ".###. #...# #.... #...# .###."},
    {'d', "####. #...# #...# #...# ####."}, {'e', "##### #.... ####. #.... #####"},
    {'f', "##### #.... ####. #.... #...."}, {'g', ".###. #.... #.##. #...# .###."},
    {'h', "#...# #...# ##### #...# #...#"}, {'i', "##### ..#.. ..#.. ..#.. #####"},
    {'j', "....# ....# ....# ....# ####."}, {'k', "#..#. #.#.. ##... #.#.. #..#."},
    {'l', "#.... #.... #.... #.... #####"}, {'m', "#...# ##.## #.#.# #...# #...#"},
    {'n', "#...# ##..# #.#.# #..## #...#"}, {'o', ".###. #...# #...# #...# .###."},
    {'p', "####. #...# #...# ####. #...."}, {'q', ".###. #...# #...# #..## .####"},
    {'r', "####. #...# #...# ####. #...#"}, {'s', ".#### #.... .###. ....# ####."},
    {'t', "##### ..#.. ..#.. ..#.. ..#.."}, {'u', "#...# #...# #...# #...# .###."},
    {'v', "#...# #...# #...# .#.#. ..#.."}, {'w', "#.#.# #.#.# #.#.# #.#.# .#.#."},
    {'x', "#...# .#.#. ..#.. .#.#. #...#"}, {'y', "#...# .#.#. ..#.. ..#.. ..#.."},
    {'z', "##### ...#. ..#.. .#... #####"}, {'|', "..#.. ..#.. ..#.. ..#.. ..#.."},
};

// Spaces only separate the rows. Every other character fills the next cell, so five rows of five
// fill cells 0 to 24 in row-major order.
constexpr Glyph toGlyph(std::string_view rows) {
  Glyph glyph{};
  int cell = 0;
  for (char c : rows) {
    if (c == ' ') continue;
    glyph[cell++] = (c == '#') ? 1 : 0;
  }
  return glyph;
}

// Indexed by the character as an unsigned byte; bytes above 127 stay blank.
constexpr std::array<Glyph, 256> buildTable() {
  // The braces set every glyph to all zeros, so a character without a picture draws no dots.
  std::array<Glyph, 256> table{};
  for (const GlyphPicture& picture : GLYPH_PICTURES) {
    table[static_cast<unsigned char>(picture.ch)] = toGlyph(picture.rows);
  }
  return table;
}

constexpr std::array<Glyph, 256> GLYPHS = buildTable();

}  // namespace

Glyph DotFont::glyphFor(char ch) { return GLYPHS[static_cast<unsigned char>(ch)]; }

void TextPrinter::setColor(float r, float g, float b) {
  color.r = r;
  color.g = g;
  color.b = b;
}

void TextPrinter::setAlpha(float a) { color.a = a; }

void TextPrinter::setDotSize(float newPitch, float newDotSize) {
  pitch = newPitch;
  dotSize = newDotSize;
}

void TextPrinter::print(float x, float y, std::string text, int align) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const GLfloat rgba[4] = {color.r, color.g, color.b, color.a};
  glColor4fv(rgba);
  const double length = static_cast<double>(text.size());
  float offset = 0.0f;
  bool known = true;
  switch (align) {
    case alignLeft:
      offset = 0.0f;
      break;
    case alignCenter:
      // The offsets are half and all of the text's advance, which is 6 * pitch per character. For
      // "abc" at pitch 2 the advance is 36, so centred text starts at x - 18 and right-aligned
      // text at x - 36; counting the gap after the last glyph, right-aligned text then ends at x.
      offset = static_cast<float>(length * pitch * 3.0);
      break;
    case alignRight:
      offset = static_cast<float>(length * pitch * 6.0);
      break;
    default:
      known = false;
      break;
  }
  if (known) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      float glyphX = static_cast<float>(x + static_cast<double>(i) * 6.0 * pitch - offset);
      drawGlyph(glyphX, y, DotFont::glyphFor(text[i]));
    }
  }
  glDisable(GL_BLEND);
}

void TextPrinter::drawGlyph(float x, float y, const Glyph& glyph) {
  // Only the glyph's left edge is tested, so a glyph that starts just inside 640 is still drawn in
  // full.
  if (x > 640.0f) return;
  for (int j = 0; j < 5; ++j) {
    for (int k = 0; k < 5; ++k) {
      // Cell k * 5 + j is row k, column j. Overlay y grows downward (overlayPosition puts y = 0 at
      // the top), so row k lands k * pitch below y.
      if (glyph[k * 5 + j] != 1) continue;
      double left = x + static_cast<double>(j) * pitch;
      double top = y + static_cast<double>(k) * pitch;
      // With the default pitch and dot size of 2, the squares of a glyph touch, a glyph is 10
      // units wide and the next one starts 12 units on.
      fillRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + dotSize),
               static_cast<float>(top + dotSize), color);
    }
  }
}
