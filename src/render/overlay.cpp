/*
 * Sets up the projection for 3D scenes or for the 640 x 480 overlay, and draws overlay lines,
 * rectangles, quads, grids, arcs and arc bands in immediate mode, plus a textured cross sprite in
 * 3D. Overlay points go through overlayPosition straight to normalised device coordinates, so they
 * rely on the identity matrices that set2D leaves. Every line passes through overlayLines, which
 * uses the GL's own lines when lineWidthFits and drawLineQuads otherwise. farDistance is shared
 * state: setFarPlane only stores it, and it takes effect at the next setPerspective.
 */
#include "render/overlay.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "maths/maths.h"
#include "render/lines.h"
#include "render/picture.h"

float farDistance = 100.0f;

namespace {

// The floats nearest 1/320 and 1/240.
constexpr float OVERLAY_X_SCALE = 0.003125f;
// x * 1/320 - 1 maps 0..640 to -1..1 and 1 - y * 1/240 maps 0..480 to 1..-1, so (0, 0) is the
// top-left corner and (320, 240) is the centre.
constexpr float OVERLAY_Y_SCALE = 0.0041666669f;

// Blending for a translucent colour; true when the caller must switch it off again.
bool beginTranslucent(const Color4& color) {
  // An opaque colour leaves blending as the caller had it, on or off.
  if (color.a < 1.0f) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
  }
  return false;
}

void endTranslucent(bool blended) {
  if (blended) glDisable(GL_BLEND);
}

void setColor(const Color4& color) {
  const GLfloat rgba[4] = {color.r, color.g, color.b, color.a};
  glColor4fv(rgba);
}

// A point at angleDeg (float degrees) on a circle of the given radius.
Point2 onCircle(float cx, float cy, float radius, float angleDeg) {
  double radians = static_cast<double>(angleDeg) * DEG2RAD;
  return Point2{static_cast<float>(cx + maths::cos(radians) * radius),
                static_cast<float>(cy + maths::sin(radians) * radius)};
}

}  // namespace

void setPerspective(float fovY) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The aspect is always 4:3 and the near plane 0.1, whatever the viewport's shape.
  gluPerspective(static_cast<double>(fovY), 4.0 / 3.0, 0.1, static_cast<double>(farDistance));
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Texturing is left as it was, unlike set2D, which turns GL_TEXTURE_2D off.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
}

void setFarPlane(float far) { farDistance = far; }

void set2D() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
}

void clearColorBuffer() { glClear(GL_COLOR_BUFFER_BIT); }

void clearDepthBuffer() { glClear(GL_DEPTH_BUFFER_BIT); }

namespace {

std::array<GLfloat, 2> overlayPosition(Point2 p) {
  return {static_cast<float>(static_cast<double>(p.x) * OVERLAY_X_SCALE - 1.0),
          static_cast<float>(1.0 - static_cast<double>(p.y) * OVERLAY_Y_SCALE)};
}

// GL_LINES through the points with the current line width, in the colour
// already set: the GL's own lines when it draws that width, quads otherwise.
void overlayLines(const Point2* points, std::size_t count, const Color4& color) {
  if (lineWidthFits()) {
    glBegin(GL_LINES);
    for (std::size_t i = 0; i < count; ++i) overlayVertex(points[i]);
    glEnd();
    return;
  }
  // The points are already normalised device coordinates. drawLineQuads passes them through the
  // current matrices, which are identities in overlay mode, and each vertex carries the colour
  // because drawLineQuads draws with per-vertex colours.
  std::vector<LineVertex> vertices(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::array<GLfloat, 2> position = overlayPosition(points[i]);
    vertices[i] = LineVertex{position[0], position[1], 0.0f, color.r, color.g, color.b, color.a};
  }
  drawLineQuads(GL_LINES, vertices.data(), count);
}

}  // namespace

void overlayVertex(Point2 p) { glVertex2fv(overlayPosition(p).data()); }

void drawLine(Point2 p0, Point2 p1, Color4 color, float width) {
  bool blended = beginTranslucent(color);
  setColor(color);
  setLineWidth(width);
  const Point2 ends[2] = {p0, p1};
  overlayLines(ends, 2, color);
  endTranslucent(blended);
}

void drawSmoothLine(Point2 p0, Point2 p1, Color4 color, float width) {
  // Blending is switched on whatever the alpha, since smooth lines carry their coverage in alpha.
  // Both blending and GL_LINE_SMOOTH are switched off afterwards, even if they were on before.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  setColor(color);
  setLineWidth(width);
  const Point2 ends[2] = {p0, p1};
  overlayLines(ends, 2, color);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_BLEND);
}

void fillRect(float x0, float y0, float x1, float y1, Color4 color) {
  bool blended = beginTranslucent(color);
  setColor(color);
  glBegin(GL_QUADS);
  overlayVertex({x0, y0});
  overlayVertex({x1, y0});
  overlayVertex({x1, y1});
  overlayVertex({x0, y1});
  glEnd();
  endTranslucent(blended);
}

void drawRect(float x0, float y0, float x1, float y1, Color4 color) {
  bool blended = beginTranslucent(color);
  setColor(color);
  setLineWidth(1.0f);
  const Point2 edges[8] = {{x0, y0}, {x1, y0}, {x1, y0}, {x1, y1}, {x1, y1}, {x0, y1}, {x0, y1}, {x0, y0}};
  overlayLines(edges, 8, color);
  endTranslucent(blended);
}

void fillQuad(Point2 p1, Point2 p2, Point2 p3, Point2 p4, Color4 color) {
  bool blended = beginTranslucent(color);
  setColor(color);
  glBegin(GL_QUADS);
  overlayVertex(p1);
  overlayVertex(p2);
  overlayVertex(p3);
  overlayVertex(p4);
  glEnd();
  endTranslucent(blended);
}

void drawGrid(float x0, float y0, float x1, float y1, std::uint16_t columns, std::uint16_t rows, Color4 color) {
  // Positions accumulate in single precision, step by step.
  float step = static_cast<float>((static_cast<double>(x1) - x0) / columns);
  float x = x0;
  // Draws columns + 1 vertical lines, both borders included. For example, x0 = 0, x1 = 100 and
  // columns = 4 give lines at 0, 25, 50, 75 and 100.
  for (int i = 0; i <= columns; ++i) {
    drawLine({x, y0}, {x, y1}, color, 1.0f);
    x = static_cast<float>(static_cast<double>(x) + step);
  }
  step = static_cast<float>((static_cast<double>(y1) - y0) / rows);
  float y = y0;
  for (int i = 0; i <= rows; ++i) {
    drawLine({x0, y}, {x1, y}, color, 1.0f);
    y = static_cast<float>(static_cast<double>(y) + step);
  }
}

void drawArc(float cx, float cy, float radius, float fromDeg, float toDeg, Color4 color, int stepDeg, float width) {
  // A step below one degree would never reach the end.
  if (stepDeg < 1) return;
  if (fromDeg > toDeg) {
    float swapped = fromDeg;
    fromDeg = toDeg;
    toDeg = swapped;
  }
  // Both ends are rounded up to whole degrees and the chords step by whole stepDeg, so the last
  // chord can pass toDeg. For example, 10.5 to 45 at step 10 draws 11-21, 21-31, 31-41 and 41-51.
  int a = static_cast<int>(std::ceil(fromDeg));
  int e = static_cast<int>(std::ceil(toDeg));
  while (a < e) {
    int b = a + stepDeg;
    drawSmoothLine(onCircle(cx, cy, radius, static_cast<float>(a)), onCircle(cx, cy, radius, static_cast<float>(b)),
                   color, width);
    a = b;
  }
}

void drawArcBand(float cx, float cy, float r1, float r2, float startDeg, float sweepDeg, Color4 color, float stepDeg) {
  // The angle is truncated to a whole degree after every step, so a step below
  // one degree (or not a number) would never advance.
  if (!(stepDeg >= 1.0f)) return;
  // The start is truncated toward zero and the end rounded up, and a quad starts at each angle up
  // to and including e. So startDeg 0, sweep 30 and step 10 give quads from 0, 10, 20 and 30.
  int start = static_cast<int>(startDeg);
  float end = static_cast<float>(static_cast<double>(startDeg) + sweepDeg);
  int e = static_cast<int>(std::ceil(end));
  int a = start;
  while (a <= e) {
    float angleA = static_cast<float>(a);
    float angleB = static_cast<float>(static_cast<double>(angleA) + stepDeg);
    Point2 p1 = onCircle(cx, cy, r1, angleA);
    Point2 p2 = onCircle(cx, cy, r1, angleB);
    Point2 p3 = onCircle(cx, cy, r2, angleB);
    Point2 p4 = onCircle(cx, cy, r2, angleA);
    fillQuad(p1, p2, p3, p4, color);
    drawSmoothLine(p1, p2, color, 1.0f);
    drawSmoothLine(p3, p4, color, 1.0f);
    // Only the first and last quads get their radial edge, so the outline closes at both ends of
    // the band with no lines between neighbouring quads.
    if (a == start) drawSmoothLine(p1, p4, color, 1.0f);
    if (a == e) drawSmoothLine(p2, p3, color, 1.0f);
    // The next angle is angleB truncated, so a fractional step advances only by its whole part.
    // For example, step 2.5 from 10 draws 10 to 12.5, and the next quad starts at 12.
    a = static_cast<int>(angleB);
  }
}

void drawCrossSprite(const Vector3& center, float half) {
  auto minus = [half](float v) { return static_cast<float>(static_cast<double>(v) - half); };
  auto plus = [half](float v) { return static_cast<float>(static_cast<double>(v) + half); };
  const float x = center.x;
  const float y = center.y;
  const float z = center.z;
  // Three perpendicular quads through the centre, each 2 * half on a side, with the whole texture
  // mapped once on each.
  glBegin(GL_QUADS);
  // Plane z = const.
  glTexCoord2f(0, 0);
  glVertex3f(minus(x), minus(y), z);
  glTexCoord2f(1, 0);
  glVertex3f(plus(x), minus(y), z);
  glTexCoord2f(1, 1);
  glVertex3f(plus(x), plus(y), z);
  glTexCoord2f(0, 1);
  glVertex3f(minus(x), plus(y), z);
  // Plane y = const.
  glTexCoord2f(0, 0);
  glVertex3f(minus(x), y, minus(z));
  glTexCoord2f(1, 0);
  glVertex3f(plus(x), y, minus(z));
  glTexCoord2f(1, 1);
  glVertex3f(plus(x), y, plus(z));
  glTexCoord2f(0, 1);
  glVertex3f(minus(x), y, plus(z));
  // Plane x = const.
  glTexCoord2f(0, 0);
  glVertex3f(x, minus(y), minus(z));
  glTexCoord2f(1, 0);
  glVertex3f(x, plus(y), minus(z));
  glTexCoord2f(1, 1);
  glVertex3f(x, plus(y), plus(z));
  glTexCoord2f(0, 1);
  glVertex3f(x, minus(y), plus(z));
  glEnd();
}
