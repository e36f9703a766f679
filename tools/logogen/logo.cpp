#include "logogen/logo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace logogen {

namespace {

constexpr double CENTRE = 128.0;
constexpr double GROUND = 38.0;  // the dark grey around the emblem

// 5 x 7 block glyphs of the name, '#' = lit.
constexpr const char* GLYPHS[6][7] = {
    {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."},  // V
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"},  // X
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"},  // M
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},  // R
};
constexpr double GLYPH_UNIT = 4.5;  // pixels per glyph cell
constexpr double TEXT_TOP = CENTRE - 3.5 * GLYPH_UNIT;
constexpr double TEXT_LEFT = CENTRE - (6 * 5 + 5) * GLYPH_UNIT / 2;

bool inName(double x, double y) {
  double row = (y - TEXT_TOP) / GLYPH_UNIT;
  double column = (x - TEXT_LEFT) / GLYPH_UNIT;
  if (row < 0 || row >= 7 || column < 0 || column >= 35) return false;
  int glyph = static_cast<int>(column) / 6;
  int cell = static_cast<int>(column) % 6;
  if (cell == 5) return false;  // the gap between letters
  return GLYPHS[glyph][static_cast<int>(row)][cell] == '#';
}

// Inside the downward chevron above the name: a V of two slanted bars.
bool inChevron(double x, double y) {
  double top = 44.0, bottom = 98.0;
  if (y < top || y > bottom) return false;
  double half = (bottom - y) / (bottom - top) * 40.0;  // outer half-width shrinks to the tip
  double dx = std::fabs(x - CENTRE);
  return dx <= half && dx >= half - 13.0;
}

// Grey value of one point of the picture, 0..255.
double shade(double x, double y) {
  double dx = x - CENTRE, dy = y - CENTRE;
  double radius = std::sqrt(dx * dx + dy * dy);
  double angle = std::atan2(dy, dx);
  // Ground: dark grey with a soft darkening towards the corners.
  double value = GROUND - 10.0 * std::min(1.0, radius / 181.0);
  if (radius < 122.0) {
    // The disc: a little lighter than the ground, brightest at the upper left.
    double light = (-dx - dy) / 244.0;
    value = 62.0 + 22.0 * light;
  }
  if (radius >= 112.0 && radius < 122.0) value = 205.0 - 25.0 * (dy / 122.0);  // outer ring
  if (radius >= 102.0 && radius < 105.0) value = 150.0;                        // inner ring
  // Twelve notches through the outer ring.
  double sector = std::fmod(angle / (2 * std::numbers::pi) * 12.0 + 12.5, 1.0);
  if (radius >= 112.0 && radius < 122.0 && std::fabs(sector - 0.5) < 0.06) value = 62.0;
  // The band that carries the name.
  if (std::fabs(dy) < 4.5 * GLYPH_UNIT && radius < 102.0) value = 24.0;
  if (inName(x, y)) value = 235.0;
  if (inChevron(x, y)) value = 190.0 + 30.0 * ((98.0 - y) / 54.0);
  // Three short arcs under the name.
  for (int k = 0; k < 3; ++k) {
    double arcRadius = 30.0 + k * 9.0;
    double below = std::atan2(dy - 42.0, dx);
    if (std::fabs(std::sqrt(dx * dx + (dy - 42.0) * (dy - 42.0)) - arcRadius) < 2.2 && dy > 44.0 &&
        std::fabs(below - std::numbers::pi / 2) < 0.9) {
      value = 170.0 - k * 25.0;
    }
  }
  return value;
}

}  // namespace

std::vector<std::uint8_t> drawLogo() {
  std::vector<std::uint8_t> pixels(LOGO_SIZE * LOGO_SIZE);
  constexpr int SUB = 4;
  for (int y = 0; y < LOGO_SIZE; ++y) {
    for (int x = 0; x < LOGO_SIZE; ++x) {
      double sum = 0;
      for (int sy = 0; sy < SUB; ++sy) {
        for (int sx = 0; sx < SUB; ++sx) {
          sum += shade(x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB);
        }
      }
      double value = std::clamp(sum / (SUB * SUB), 0.0, 255.0);
      pixels[static_cast<std::size_t>(y) * LOGO_SIZE + x] = static_cast<std::uint8_t>(std::lround(value));
    }
  }
  return pixels;
}

}  // namespace logogen
