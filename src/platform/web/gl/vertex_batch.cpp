/*
 * Turns transformed vertices into the batch's flat float stream. Triangles are appended as they
 * come. A line is clipped to the near plane, mapped to window coordinates, widened into a quad by
 * raster's line geometry, and mapped back to clip space. emit writes each vertex's 16 floats in
 * attribute order. addLine also sets hasLines_, so that the next draw of the batch uses the
 * program that computes line coverage.
 */
#include "vertex_batch.h"

#include "raster/line_geometry.h"

namespace platform::web {

// Clip coordinates are interpolated linearly too, which is correct before the perspective divide;
// t = 0.5 gives the midpoint of every attribute.
ClipVertex mix(const ClipVertex& a, const ClipVertex& b, float t) {
  ClipVertex v;
  for (int i = 0; i < 4; ++i) {
    v.clip[i] = a.clip[i] + (b.clip[i] - a.clip[i]) * t;
    v.color[i] = a.color[i] + (b.color[i] - a.color[i]) * t;
    v.texCoords[i] = a.texCoords[i] + (b.texCoords[i] - a.texCoords[i]) * t;
  }
  return v;
}

void VertexBatch::emit(const std::array<float, 4>& clip, const std::array<float, 4>& color,
                       const std::array<float, 4>& texCoords, const std::array<float, 4>& line) {
  // The order of these four appends is the attribute layout that FLOATS_PER_VERTEX and the vertex
  // shader expect; reordering them shifts every later vertex.
  floats_.insert(floats_.end(), clip.begin(), clip.end());
  floats_.insert(floats_.end(), color.begin(), color.end());
  floats_.insert(floats_.end(), texCoords.begin(), texCoords.end());
  floats_.insert(floats_.end(), line.begin(), line.end());
}

void VertexBatch::addTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
  emit(a.clip, a.color, a.texCoords, NO_LINE);
  emit(b.clip, b.color, b.texCoords, NO_LINE);
  emit(c.clip, c.color, c.texCoords, NO_LINE);
}

void VertexBatch::addLine(const ClipVertex& from, const ClipVertex& to, const std::array<int, 4>& viewport, float width,
                          bool smooth) {
  // t0 and t1 bound the visible part of the segment as fractions from from to to;
  // clipLineToNearPlane narrows them, or returns false when nothing is left.
  float t0 = 0, t1 = 1;
  if (!raster::clipLineToNearPlane(from.clip, to.clip, t0, t1)) return;
  // An endpoint is interpolated only when clipping moved it; otherwise the original vertex is kept
  // exactly.
  const ClipVertex ends[2] = {t0 > 0 ? mix(from, to, t0) : from, t1 < 1 ? mix(from, to, t1) : to};
  const auto& v = viewport;
  raster::WindowPoint window[2];
  for (int e = 0; e < 2; ++e) {
    const float w = ends[e].clip[3];
    // Perspective divide, then NDC to window: with viewport (0, 0, 640, 480), an NDC x of 0 maps
    // to 0 + 1 * 0.5 * 640 = 320.
    window[e].x = v[0] + (ends[e].clip[0] / w + 1.0f) * 0.5f * v[2];
    window[e].y = v[1] + (ends[e].clip[1] / w + 1.0f) * 0.5f * v[3];
  }
  const raster::LineQuad quad = smooth ? raster::smoothLineQuad(window[0], window[1], width)
                                       : raster::aliasedLineQuad(window[0], window[1], width);
  // Corners back to clip coordinates with their endpoint's w, so the quad
  // keeps the line's depth and its perspective-correct attributes.
  std::array<std::array<float, 4>, 4> clip;
  std::array<std::array<float, 4>, 4> line;
  for (int i = 0; i < 4; ++i) {
    const ClipVertex& end = ends[quad.endpoint[i]];
    const float w = end.clip[3];
    // Inverse of the window mapping above, scaled by the endpoint's w; z is taken from the
    // endpoint unchanged, so depth does not vary across the width.
    clip[i] = {((quad.corners[i].x - v[0]) / v[2] * 2.0f - 1.0f) * w,
               ((quad.corners[i].y - v[1]) / v[3] * 2.0f - 1.0f) * w, end.clip[2], w};
    line[i] = smooth ? std::array<float, 4>{quad.across[i] * w, quad.along[i] * w, quad.halfWidth * w, quad.length * w}
                     : NO_LINE;
  }
  // The quad's four corners become two triangles, 0-1-2 and 0-2-3, sharing the 0-2 diagonal.
  for (int i : {0, 1, 2, 0, 2, 3}) {
    const ClipVertex& end = ends[quad.endpoint[i]];
    emit(clip[i], end.color, end.texCoords, line[i]);
  }
  hasLines_ = true;
}

}  // namespace platform::web
