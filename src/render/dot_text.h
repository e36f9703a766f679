// Dot-matrix text in the 640 x 480 overlay: every lit cell of a 5 x 5 glyph is
// one filled square. Advance 6 * pitch per character; (x, y) is the top of the
// glyphs; alignment left, centred or right on x.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "render/vector3.h"

// 25 cells, row-major, row 0 at the top, cell 0 at the left; 1 is lit.
using Glyph = std::array<std::uint8_t, 25>;

enum TextAlign : int { alignLeft = 0, alignCenter = 1, alignRight = 2 };

// The fixed font: '!', '#', '*', '.', '0'..'9', '<', '>', '_', 'a'..'z' and '|'.
// Every other character (space, capitals, bytes above 127) is blank.
class DotFont {
 public:
  static Glyph glyphFor(char ch);
};

class TextPrinter {
 public:
  Color4 color{0.0f, 0.0f, 0.0f, 1.0f};
  float pitch = 2.0f;    // overlay units between neighbouring dot origins
  float dotSize = 2.0f;  // side of one dot square, overlay units

  void setColor(float r, float g, float b);
  void setAlpha(float a);
  void setDotSize(float newPitch, float newDotSize);

  // Draws text at (x, y) with align one of TextAlign (any other value draws
  // nothing). Leaves GL_BLEND off and the printer's colour current; the
  // caller must be in overlay mode.
  void print(float x, float y, std::string text, int align);
  // One glyph with its top-left dot at (x, y); skipped when x > 640.
  void drawGlyph(float x, float y, const Glyph& glyph);
};
