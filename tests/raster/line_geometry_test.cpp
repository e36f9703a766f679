// Line-to-quad geometry: the pixels an aliased wide line's quad covers, the
// widths it rounds to, the smooth line's coverage, near-plane clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "raster/line_geometry.h"

namespace {

using namespace raster;

// Pixel centres inside the quad (the cases keep centres off its edges, so the
// rasteriser's tie-breaking rule does not matter).
std::set<std::pair<int, int>> coveredPixels(const LineQuad& q) {
  std::set<std::pair<int, int>> pixels;
  const auto inside = [&](float px, float py) {
    for (int i = 0; i < 4; ++i) {
      const WindowPoint a = q.corners[i], b = q.corners[(i + 1) % 4];
      if ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x) < 0) return false;
    }
    return true;
  };
  for (int y = -20; y < 60; ++y) {
    for (int x = -20; x < 60; ++x) {
      if (inside(x + 0.5f, y + 0.5f)) pixels.insert({x, y});
    }
  }
  return pixels;
}

TEST(LineGeometry, AliasedWidthRoundsToWholePixels) {
  const std::pair<float, float> cases[] = {{0.2f, 1}, {1.0f, 1}, {1.49f, 1}, {1.5f, 2}, {2.0f, 2}, {3.7f, 4}};
  for (const auto& [asked, drawn] : cases) EXPECT_EQ(aliasedLineWidth(asked), drawn) << asked;
}

TEST(LineGeometry, HorizontalWideLineCoversWidthRowsPerColumn) {
  // From (2.25, 10.25) to (12.25, 10.25), width 3: the columns whose centres
  // lie between the ends (2..11), three rows each (9..11).
  const auto pixels = coveredPixels(aliasedLineQuad({2.25f, 10.25f}, {12.25f, 10.25f}, 3.0f));
  std::set<std::pair<int, int>> expected;
  for (int x = 2; x < 12; ++x) {
    for (int y = 9; y <= 11; ++y) expected.insert({x, y});
  }
  EXPECT_EQ(pixels, expected);
}

TEST(LineGeometry, SteepLineWidensAcrossX) {
  const LineQuad q = aliasedLineQuad({5.25f, 2.5f}, {7.25f, 30.5f}, 2.0f);
  const auto pixels = coveredPixels(q);
  // Each row between the ends has exactly two pixels.
  for (int y = 3; y < 30; ++y) {
    int count = 0;
    for (const auto& p : pixels) count += p.second == y;
    EXPECT_EQ(count, 2) << "row " << y;
  }
}

TEST(LineGeometry, QuadsAreCounterClockwiseWhicheverWayTheLineRuns) {
  const std::pair<WindowPoint, WindowPoint> lines[] = {
      {{0, 0}, {10, 3}}, {{10, 3}, {0, 0}}, {{0, 0}, {2, 10}}, {{2, 10}, {0, 0}}};
  for (const auto& [a, b] : lines) {
    for (const LineQuad& q : {aliasedLineQuad(a, b, 2), smoothLineQuad(a, b, 2)}) {
      double area = 0;
      for (int i = 0; i < 4; ++i) {
        area += q.corners[i].x * q.corners[(i + 1) % 4].y - q.corners[(i + 1) % 4].x * q.corners[i].y;
      }
      EXPECT_GT(area, 0);
    }
  }
}

TEST(LineGeometry, SmoothCoverageFallsOffOverOnePixel) {
  EXPECT_FLOAT_EQ(smoothLineCoverage(0, 5, 0.5f, 10), 1.0f);
  EXPECT_FLOAT_EQ(smoothLineCoverage(0.5f, 5, 0.5f, 10), 0.5f);
  EXPECT_FLOAT_EQ(smoothLineCoverage(1.0f, 5, 0.5f, 10), 0.0f);
  EXPECT_FLOAT_EQ(smoothLineCoverage(0, 0, 0.5f, 10), 0.5f);
  EXPECT_FLOAT_EQ(smoothLineCoverage(0, 10.25f, 0.5f, 10), 0.25f);
  // The quad reaches past every pixel the coverage touches.
  const LineQuad q = smoothLineQuad({0, 0}, {10, 0}, 3);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(smoothLineCoverage(q.across[i], q.along[i], q.halfWidth, q.length), 0.0f);
  }
}

TEST(LineGeometry, NearPlaneClipping) {
  float t0 = -1, t1 = -1;
  // Both in front of the near plane (z >= -w): untouched.
  EXPECT_TRUE(clipLineToNearPlane({0, 0, 0, 1}, {1, 1, 0.5f, 1}, t0, t1));
  EXPECT_EQ(t0, 0.0f);
  EXPECT_EQ(t1, 1.0f);
  // Both behind: nothing left.
  EXPECT_FALSE(clipLineToNearPlane({0, 0, -2, 1}, {1, 1, -3, 1}, t0, t1));
  // From behind (z + w = -1) to in front (z + w = 3): the visible part starts at a quarter.
  EXPECT_TRUE(clipLineToNearPlane({0, 0, -2, 1}, {0, 0, 2, 1}, t0, t1));
  EXPECT_FLOAT_EQ(t0, 0.25f);
  EXPECT_EQ(t1, 1.0f);
  EXPECT_TRUE(clipLineToNearPlane({0, 0, 2, 1}, {0, 0, -2, 1}, t0, t1));
  EXPECT_EQ(t0, 0.0f);
  EXPECT_FLOAT_EQ(t1, 0.75f);
}

}  // namespace
