// Lines as a fixed-function GL rasterises them, turned into quads: for a GL
// that draws lines one pixel wide only (WebGL) or narrower than asked (a GL
// whose line width range stops short). Window coordinates, pixels, origin
// bottom-left.
//  - Aliased lines of width w (rounded to a whole number, at least 1): the
//    parallelogram that spans w pixels along the minor axis (y for a line more
//    horizontal than vertical) and runs from one endpoint to the other along
//    the major axis, so every column (row) between the ends gets w fragments.
//  - Smooth lines: the line's rectangle widened by one pixel on every side;
//    each corner carries its distance across and along the line so that the
//    fragment stage can give each pixel the line's coverage as alpha.
// Plain CPU code, no GL: the browser's GL layer and the native renderer share it.
#pragma once

#include <array>

namespace raster {

struct WindowPoint {
  float x = 0;
  float y = 0;
};

struct LineQuad {
  std::array<WindowPoint, 4> corners{};  // counter-clockwise (front-facing)
  std::array<int, 4> endpoint{};         // 0 or 1: the endpoint whose depth and attributes a corner takes
  std::array<float, 4> across{};         // signed distance from the line's axis, pixels (smooth lines)
  std::array<float, 4> along{};          // distance along the line from endpoint 0, pixels (smooth lines)
  float halfWidth = 0;                   // half the line width, pixels
  float length = 0;                      // endpoint 0 to endpoint 1, pixels
};

// The width an aliased line is drawn with: the nearest whole number, at least 1.
float aliasedLineWidth(float width);
LineQuad aliasedLineQuad(WindowPoint p0, WindowPoint p1, float width);
LineQuad smoothLineQuad(WindowPoint p0, WindowPoint p1, float width);

// The alpha a smooth line of the given half width and length gives a pixel
// centre at (across, along) from its axis: 1 well inside, falling linearly to
// 0 over the pixel at each side and at each end. The fragment shader computes
// the same.
float smoothLineCoverage(float across, float along, float halfWidth, float length);

// Clips the segment a-b (clip coordinates) to the near plane z >= -w. Returns
// false when it lies wholly in front of it; otherwise t0 <= t1 in [0, 1] are
// the parameters of the visible part's ends (a + t (b - a)).
bool clipLineToNearPlane(const std::array<float, 4>& a, const std::array<float, 4>& b, float& t0, float& t1);

}  // namespace raster
