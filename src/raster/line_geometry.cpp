/*
 * Turns a line segment in window coordinates into the quad a GL would fill for it, either aliased
 * or smooth. It also gives the coverage rule for smooth lines and clips a clip-space segment to
 * the near plane. Both quad builders fill the corners in a fixed order and then pass the quad to
 * makeCounterClockwise, which reorders every per-corner array together.
 */
#include "raster/line_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace raster {

namespace {

// Orders the corners counter-clockwise so the quad survives back-face culling
// (lines are never culled).
void makeCounterClockwise(LineQuad& quad) {
  // Twice the signed area by the shoelace sum: positive for counter-clockwise corners, negative
  // for clockwise ones.
  double area = 0;
  for (int i = 0; i < 4; ++i) {
    const WindowPoint& a = quad.corners[i];
    const WindowPoint& b = quad.corners[(i + 1) % 4];
    area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  if (area < 0) {
    // Swapping corners 1 and 3 reverses the winding and keeps corner 0 in place. The per-corner
    // arrays are swapped along with the corners, so each corner keeps its own endpoint and
    // distances.
    std::swap(quad.corners[1], quad.corners[3]);
    std::swap(quad.endpoint[1], quad.endpoint[3]);
    std::swap(quad.across[1], quad.across[3]);
    std::swap(quad.along[1], quad.along[3]);
  }
}

}  // namespace

// Example: 2.4 gives floor(2.9) = 2 and 2.5 gives 3, while 0.3 gives floor(0.8) = 0, which is
// raised to 1.
float aliasedLineWidth(float width) { return std::max(1.0f, std::floor(width + 0.5f)); }

LineQuad aliasedLineQuad(WindowPoint p0, WindowPoint p1, float width) {
  const float half = aliasedLineWidth(width) * 0.5f;
  const float dx = p1.x - p0.x;
  const float dy = p1.y - p0.y;
  LineQuad quad;
  quad.halfWidth = half;
  quad.length = std::sqrt(dx * dx + dy * dy);
  // A diagonal line (|dx| = |dy|) counts as x-major. The half-width offset goes only along the
  // minor axis, so the end edges stay vertical or horizontal and the quad is a parallelogram
  // rather than a rectangle.
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  const float ox = xMajor ? 0.0f : half;
  const float oy = xMajor ? half : 0.0f;
  quad.corners = {WindowPoint{p0.x - ox, p0.y - oy}, WindowPoint{p1.x - ox, p1.y - oy},
                  WindowPoint{p1.x + ox, p1.y + oy}, WindowPoint{p0.x + ox, p0.y + oy}};
  quad.endpoint = {0, 1, 1, 0};
  makeCounterClockwise(quad);
  return quad;
}

LineQuad smoothLineQuad(WindowPoint p0, WindowPoint p1, float width) {
  const float half = std::max(width, 0.0f) * 0.5f;
  float dx = p1.x - p0.x;
  float dy = p1.y - p0.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // A zero-length line takes direction (1, 0), so it still yields a quad two pixels long and width
  // + 2 across.
  if (length > 0) {
    dx /= length;
    dy /= length;
  } else {
    dx = 1;
    dy = 0;
  }
  // Direction (dx, dy), normal (-dy, dx); one pixel of margin all round.
  const float extentAcross = half + 1.0f;
  const float extentAlong = 1.0f;
  const float nx = -dy * extentAcross, ny = dx * extentAcross;
  const float ax = dx * extentAlong, ay = dy * extentAlong;
  LineQuad quad;
  quad.halfWidth = half;
  quad.length = length;
  quad.corners = {WindowPoint{p0.x - ax - nx, p0.y - ay - ny}, WindowPoint{p1.x + ax - nx, p1.y + ay - ny},
                  WindowPoint{p1.x + ax + nx, p1.y + ay + ny}, WindowPoint{p0.x - ax + nx, p0.y - ay + ny}};
  quad.endpoint = {0, 1, 1, 0};
  quad.across = {-extentAcross, -extentAcross, extentAcross, extentAcross};
  quad.along = {-extentAlong, length + extentAlong, length + extentAlong, -extentAlong};
  makeCounterClockwise(quad);
  return quad;
}

float smoothLineCoverage(float across, float along, float halfWidth, float length) {
  const auto saturate = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  // Example: a half width of 1.5 and a pixel 1.8 off the axis give 1.5 + 0.5 - 1.8 = 0.2; at along
  // = -0.5 the end factor is 0.
  return saturate(halfWidth + 0.5f - std::fabs(across)) * saturate(along + 0.5f) * saturate(length - along + 0.5f);
}

bool clipLineToNearPlane(const std::array<float, 4>& a, const std::array<float, 4>& b, float& t0, float& t1) {
  // z + w is the signed distance from the near plane in clip space and is negative on the clipped
  // side. The crossing lies where it is 0, at t = da / (da - db); for example, da = -1 and db = 3
  // give t0 = 0.25.
  const float da = a[2] + a[3];
  const float db = b[2] + b[3];
  t0 = 0;
  t1 = 1;
  if (da < 0 && db < 0) return false;
  if (da < 0) t0 = da / (da - db);
  if (db < 0) t1 = da / (da - db);
  return true;
}

}  // namespace raster
