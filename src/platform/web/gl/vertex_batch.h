// The vertices waiting to be drawn in one WebGL draw call: transformed
// vertices (clip coordinates, colour, two units' texture coordinates)
// assembled into triangles, lines turned into the quads of
// raster/line_geometry.h. Each vertex is FLOATS_PER_VERTEX floats, in the
// order of the vertex shader's attributes: clip position 4, colour 4, texture
// coordinates 4 (unit 0 s, t, unit 1 s, t), line 4. The line attribute of a
// smooth line's corner holds (across, along, half width, length) in pixels
// times the corner's w, so that the fragment stage, dividing by w, gets
// screen-linear distances; every other vertex holds NO_LINE (half width -1).
// Plain CPU code.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace platform::web {

// A vertex after transformation and texture-coordinate generation.
struct ClipVertex {
  std::array<float, 4> clip;
  std::array<float, 4> color;
  std::array<float, 4> texCoords;  // unit 0 (s, t), unit 1 (s, t)
};

// a + t (b - a), every attribute.
ClipVertex mix(const ClipVertex& a, const ClipVertex& b, float t);

constexpr int FLOATS_PER_VERTEX = 16;
constexpr std::array<float, 4> NO_LINE{0, 0, -1, 0};

class VertexBatch {
 public:
  void addTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
  // The line from one vertex to the other, clipped to the near plane (nothing
  // when it lies wholly in front of it), widened in window space (viewport x,
  // y, width, height) into the aliased or smooth line quad of that width, as
  // two counter-clockwise triangles.
  void addLine(const ClipVertex& from, const ClipVertex& to, const std::array<int, 4>& viewport, float width,
               bool smooth);

  bool empty() const { return floats_.empty(); }
  std::size_t vertexCount() const { return floats_.size() / FLOATS_PER_VERTEX; }
  const std::vector<float>& floats() const { return floats_; }
  // Whether a line quad was added since the last clear: such a batch needs
  // the program that computes smooth lines' coverage.
  bool hasLines() const { return hasLines_; }
  void clear() {
    floats_.clear();
    hasLines_ = false;
  }
  void reserve(std::size_t vertices) { floats_.reserve(vertices * FLOATS_PER_VERTEX); }

 private:
  void emit(const std::array<float, 4>& clip, const std::array<float, 4>& color, const std::array<float, 4>& texCoords,
            const std::array<float, 4>& line);

  std::vector<float> floats_;
  bool hasLines_ = false;
};

}  // namespace platform::web
