#include "render/lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "raster/line_geometry.h"

namespace {

// The pnames of OpenGL 1.2 (GL_SMOOTH_LINE_WIDTH_RANGE is 1.1's
// GL_LINE_WIDTH_RANGE); older headers may lack the names.
constexpr GLenum ALIASED_LINE_WIDTH_RANGE = 0x846E;
constexpr GLenum SMOOTH_LINE_WIDTH_RANGE = 0x0B22;

struct Limits {
  LineWidthLimits value;
  bool queried = false;
};

Limits& limits() {
  static Limits current;
  return current;
}

LineWidthRange queryRange(GLenum pname, float cap) {
  GLfloat range[2] = {1.0f, 1.0f};
  glGetFloatv(pname, range);
  LineWidthRange result;
  result.smallest = std::max(1.0f, range[0]);
  result.largest = std::min(std::max(1.0f, range[1]), cap);
  return result;
}

// A vertex in clip coordinates with its colour.
struct ClipVertex {
  std::array<float, 4> clip;
  std::array<float, 4> color;
};

ClipVertex mix(const ClipVertex& a, const ClipVertex& b, float t) {
  ClipVertex v;
  for (int i = 0; i < 4; ++i) {
    v.clip[i] = a.clip[i] + (b.clip[i] - a.clip[i]) * t;
    v.color[i] = a.color[i] + (b.color[i] - a.color[i]) * t;
  }
  return v;
}

// out = m * v, m column-major as glGetFloatv gives it.
std::array<float, 4> transform(const GLfloat* m, const std::array<float, 4>& v) {
  std::array<float, 4> out{};
  for (int row = 0; row < 4; ++row) {
    out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
  }
  return out;
}

// A line's end: window position, depth (normalised device z), clip w and colour.
struct End {
  raster::WindowPoint window;
  float z = 0;
  float w = 1;
  std::array<float, 4> color{};
};

class QuadWriter {
 public:
  explicit QuadWriter(const GLint* viewport) : viewport_(viewport) {}

  // One vertex, given in window coordinates and sent in clip coordinates
  // with the w of its place on the line (the matrices are identities while
  // the quads are drawn), so that colours are interpolated with perspective
  // as along a line.
  void vertex(raster::WindowPoint p, float z, float w, const std::array<float, 4>& color, float coverage = 1.0f) const {
    glColor4f(color[0], color[1], color[2], color[3] * coverage);
    glVertex4f(((p.x - viewport_[0]) / viewport_[2] * 2.0f - 1.0f) * w,
               ((p.y - viewport_[1]) / viewport_[3] * 2.0f - 1.0f) * w, z * w, w);
  }

  void aliased(const End ends[2], float width) const {
    const raster::LineQuad quad = raster::aliasedLineQuad(ends[0].window, ends[1].window, width);
    for (int i : {0, 1, 2, 0, 2, 3}) {
      const End& end = ends[quad.endpoint[i]];
      vertex(quad.corners[i], end.z, end.w, end.color);
    }
  }

  // The smooth line's coverage is piecewise linear across the line (full
  // inside half width - 1/2, falling to 0 at half width + 1/2) and along it
  // (rising over the pixel around each end): a 4 x 4 grid of vertices at
  // those breakpoints, each with its coverage, gives it exactly along the
  // grid lines and to within a quarter in the four corner cells.
  void smooth(const End ends[2], float width) const {
    const float half = width * 0.5f;
    const float dx = ends[1].window.x - ends[0].window.x;
    const float dy = ends[1].window.y - ends[0].window.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float ux = length > 0 ? dx / length : 1.0f;
    const float uy = length > 0 ? dy / length : 0.0f;
    const float outer = half + 0.5f;
    const float inner = std::max(half - 0.5f, 0.0f);
    const float across[4] = {-outer, -inner, inner, outer};
    const float along[4] = {-0.5f, std::min(0.5f, length * 0.5f), std::max(length - 0.5f, length * 0.5f),
                            length + 0.5f};
    struct GridPoint {
      raster::WindowPoint p;
      float z;
      float w;
      std::array<float, 4> color;
      float coverage;
    };
    GridPoint grid[4][4];
    for (int j = 0; j < 4; ++j) {
      // Depth and 1 / w are linear across the window; the colour there is
      // the perspective-correct one.
      const float t = length > 0 ? std::clamp(along[j] / length, 0.0f, 1.0f) : 0.0f;
      const float z = ends[0].z + (ends[1].z - ends[0].z) * t;
      const float w = 1.0f / (1.0f / ends[0].w + (1.0f / ends[1].w - 1.0f / ends[0].w) * t);
      std::array<float, 4> color;
      for (int c = 0; c < 4; ++c) {
        const float c0 = ends[0].color[c] / ends[0].w, c1 = ends[1].color[c] / ends[1].w;
        color[c] = (c0 + (c1 - c0) * t) * w;
      }
      for (int i = 0; i < 4; ++i) {
        const raster::WindowPoint p{ends[0].window.x + ux * along[j] - uy * across[i],
                                    ends[0].window.y + uy * along[j] + ux * across[i]};
        grid[j][i] = {p, z, w, color, raster::smoothLineCoverage(across[i], along[j], half, length)};
      }
    }
    const auto send = [&](const GridPoint& g) { vertex(g.p, g.z, g.w, g.color, g.coverage); };
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        send(grid[j][i]);
        send(grid[j][i + 1]);
        send(grid[j + 1][i + 1]);
        send(grid[j][i]);
        send(grid[j + 1][i + 1]);
        send(grid[j + 1][i]);
      }
    }
  }

 private:
  const GLint* viewport_;
};

}  // namespace

void queryLineWidthLimits() {
  float cap = 1e9f;
  if (const char* text = std::getenv("TE_LINE_WIDTH_LIMIT")) {
    const float asked = std::strtof(text, nullptr);
    if (asked >= 1.0f) cap = asked;
  }
  Limits& l = limits();
  l.value.aliased = queryRange(ALIASED_LINE_WIDTH_RANGE, cap);
  l.value.smooth = queryRange(SMOOTH_LINE_WIDTH_RANGE, cap);
  l.queried = true;
}

const LineWidthLimits& lineWidthLimits() {
  if (!limits().queried) queryLineWidthLimits();
  return limits().value;
}

void setLineWidthLimits(const LineWidthLimits& value) {
  limits().value = value;
  limits().queried = true;
}

bool lineWidthFits() {
  GLfloat width = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &width);
  const LineWidthLimits& l = lineWidthLimits();
  const bool smooth = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
  // An aliased line is drawn with its width rounded to whole pixels.
  const float drawn = smooth ? width : raster::aliasedLineWidth(width);
  return drawn <= (smooth ? l.smooth.largest : l.aliased.largest);
}

void drawLineQuads(GLenum mode, const LineVertex* vertices, std::size_t count) {
  if (count < 2) return;
  GLfloat modelview[16], projection[16], width = 1.0f, color[4];
  GLint viewport[4], matrixMode = GL_MODELVIEW;
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetFloatv(GL_LINE_WIDTH, &width);
  glGetFloatv(GL_CURRENT_COLOR, color);
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  if (viewport[2] <= 0 || viewport[3] <= 0) return;
  const bool smooth = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
  const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;

  std::vector<ClipVertex> clip(count);
  for (std::size_t i = 0; i < count; ++i) {
    const LineVertex& v = vertices[i];
    clip[i].clip = transform(projection, transform(modelview, {v.x, v.y, v.z, 1.0f}));
    clip[i].color = {std::clamp(v.r, 0.0f, 1.0f), std::clamp(v.g, 0.0f, 1.0f), std::clamp(v.b, 0.0f, 1.0f),
                     std::clamp(v.a, 0.0f, 1.0f)};
  }
  std::vector<std::array<std::size_t, 2>> segments;
  if (mode == GL_LINES) {
    for (std::size_t i = 0; i + 1 < count; i += 2) segments.push_back({i, i + 1});
  } else if (mode == GL_LINE_STRIP || mode == GL_LINE_LOOP) {
    for (std::size_t i = 0; i + 1 < count; ++i) segments.push_back({i, i + 1});
    if (mode == GL_LINE_LOOP) segments.push_back({count - 1, 0});
  }

  // Lines are never culled; the quads are sent in normalised device coordinates.
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  const QuadWriter writer(viewport);
  glBegin(GL_TRIANGLES);
  for (const auto& [first, second] : segments) {
    float t0 = 0, t1 = 1;
    const ClipVertex& from = clip[first];
    const ClipVertex& to = clip[second];
    if (!raster::clipLineToNearPlane(from.clip, to.clip, t0, t1)) continue;
    const ClipVertex cut[2] = {t0 > 0 ? mix(from, to, t0) : from, t1 < 1 ? mix(from, to, t1) : to};
    End ends[2];
    for (int e = 0; e < 2; ++e) {
      const float w = cut[e].clip[3];
      ends[e].window = {viewport[0] + (cut[e].clip[0] / w + 1.0f) * 0.5f * viewport[2],
                        viewport[1] + (cut[e].clip[1] / w + 1.0f) * 0.5f * viewport[3]};
      ends[e].z = cut[e].clip[2] / w;
      ends[e].w = w;
      ends[e].color = cut[e].color;
    }
    if (smooth) {
      writer.smooth(ends, width);
    } else {
      writer.aliased(ends, width);
    }
  }
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(matrixMode));
  if (culling) glEnable(GL_CULL_FACE);
  glColor4fv(color);
}
