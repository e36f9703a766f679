// The vertex batch: triangles as given, lines clipped to the near plane and
// widened into the window-space quads of raster/line_geometry.h, in the float
// layout the vertex shader reads.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>

#include "raster/line_geometry.h"
#include "vertex_batch.h"

namespace {

using namespace platform::web;

constexpr std::array<int, 4> VIEWPORT{10, 20, 200, 100};

// A vertex at window position (x, y) with clip w, depth z / w and a colour
// and texture coordinates that tell it apart.
ClipVertex atWindow(float x, float y, float z, float w, float tag) {
  const float nx = (x - VIEWPORT[0]) / VIEWPORT[2] * 2.0f - 1.0f;
  const float ny = (y - VIEWPORT[1]) / VIEWPORT[3] * 2.0f - 1.0f;
  return ClipVertex{{nx * w, ny * w, z, w}, {tag, 0.5f, 0.25f, 1.0f}, {tag, tag + 1, tag + 2, tag + 3}};
}

struct Emitted {
  std::array<float, 4> clip, color, texCoords, line;
  float windowX() const { return VIEWPORT[0] + (clip[0] / clip[3] + 1.0f) * 0.5f * VIEWPORT[2]; }
  float windowY() const { return VIEWPORT[1] + (clip[1] / clip[3] + 1.0f) * 0.5f * VIEWPORT[3]; }
};

Emitted vertex(const VertexBatch& batch, std::size_t i) {
  const float* f = batch.floats().data() + i * FLOATS_PER_VERTEX;
  Emitted e;
  for (int c = 0; c < 4; ++c) {
    e.clip[c] = f[c];
    e.color[c] = f[4 + c];
    e.texCoords[c] = f[8 + c];
    e.line[c] = f[12 + c];
  }
  return e;
}

TEST(VertexBatch, TriangleKeepsItsVerticesAndCarriesNoLine) {
  VertexBatch batch;
  const ClipVertex a = atWindow(20, 30, 0.5f, 1, 1), b = atWindow(60, 30, 0.25f, 2, 2), c = atWindow(40, 80, 0, 1, 3);
  batch.addTriangle(a, b, c);
  ASSERT_EQ(batch.vertexCount(), 3u);
  EXPECT_FALSE(batch.hasLines());
  const ClipVertex* given[3] = {&a, &b, &c};
  for (std::size_t i = 0; i < 3; ++i) {
    const Emitted e = vertex(batch, i);
    EXPECT_EQ(e.clip, given[i]->clip);
    EXPECT_EQ(e.color, given[i]->color);
    EXPECT_EQ(e.texCoords, given[i]->texCoords);
    EXPECT_EQ(e.line, NO_LINE);
  }
  batch.clear();
  EXPECT_TRUE(batch.empty());
}

// Both kinds of line land on the quad line_geometry computes in window space,
// two counter-clockwise triangles (0 1 2, 0 2 3), each corner with its
// endpoint's depth, w and attributes; a smooth line's corners carry their
// distances times w.
TEST(VertexBatch, LineBecomesItsWindowSpaceQuad) {
  for (const bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "aliased");
    VertexBatch batch;
    const ClipVertex from = atWindow(30.25f, 40.5f, 0.5f, 2.0f, 1), to = atWindow(150.75f, 70.25f, -0.5f, 4.0f, 2);
    batch.addLine(from, to, VIEWPORT, 3.0f, smooth);
    ASSERT_EQ(batch.vertexCount(), 6u);
    EXPECT_TRUE(batch.hasLines());
    const raster::WindowPoint p0{30.25f, 40.5f}, p1{150.75f, 70.25f};
    const raster::LineQuad quad = smooth ? raster::smoothLineQuad(p0, p1, 3.0f) : raster::aliasedLineQuad(p0, p1, 3.0f);
    const int corner[6] = {0, 1, 2, 0, 2, 3};
    for (std::size_t i = 0; i < 6; ++i) {
      const Emitted e = vertex(batch, i);
      const int k = corner[i];
      const ClipVertex& end = quad.endpoint[k] == 0 ? from : to;
      EXPECT_NEAR(e.windowX(), quad.corners[k].x, 1e-3f) << i;
      EXPECT_NEAR(e.windowY(), quad.corners[k].y, 1e-3f) << i;
      EXPECT_EQ(e.clip[2], end.clip[2]);
      EXPECT_EQ(e.clip[3], end.clip[3]);
      EXPECT_EQ(e.color, end.color);
      EXPECT_EQ(e.texCoords, end.texCoords);
      if (smooth) {
        const float w = end.clip[3];
        EXPECT_FLOAT_EQ(e.line[0] / w, quad.across[k]);
        EXPECT_FLOAT_EQ(e.line[1] / w, quad.along[k]);
        EXPECT_FLOAT_EQ(e.line[2] / w, 1.5f);
        EXPECT_FLOAT_EQ(e.line[3] / w, quad.length);
      } else {
        EXPECT_EQ(e.line, NO_LINE);
      }
    }
  }
}

TEST(VertexBatch, LineIsCutAtTheNearPlane) {
  VertexBatch batch;
  // z + w < 0 at both ends: wholly in front of the near plane.
  batch.addLine(ClipVertex{{0, 0, -3, 1}, {}, {}}, ClipVertex{{1, 1, -5, 2}, {}, {}}, VIEWPORT, 2.0f, false);
  EXPECT_TRUE(batch.empty());
  EXPECT_FALSE(batch.hasLines());

  // From z + w = -1 to z + w = 3: the visible part starts a quarter of the way.
  const ClipVertex front{{0, 0, -2, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}};
  const ClipVertex back{{0.5f, 0.5f, 1, 2}, {1, 1, 1, 1}, {4, 4, 4, 4}};
  batch.addLine(front, back, VIEWPORT, 1.0f, false);
  ASSERT_EQ(batch.vertexCount(), 6u);
  bool sawCut = false;
  for (std::size_t i = 0; i < 6; ++i) {
    const Emitted e = vertex(batch, i);
    EXPECT_GE(e.clip[2] + e.clip[3], -1e-6f) << i;  // nothing in front of the plane
    if (e.clip[3] != back.clip[3]) {
      sawCut = true;
      EXPECT_FLOAT_EQ(e.clip[3], 1.25f);
      EXPECT_FLOAT_EQ(e.clip[2], -1.25f);
      EXPECT_FLOAT_EQ(e.color[0], 0.25f);
      EXPECT_FLOAT_EQ(e.texCoords[0], 1.0f);
    }
  }
  EXPECT_TRUE(sawCut);
}

}  // namespace
