// Projection modes, the 640 x 480 overlay and its 2D primitives, plus the
// three-plane cross sprite drawn in 3D. Overlay units: origin top-left, y down;
// angles in degrees from +x towards +y (clockwise on screen).
#pragma once

#include <cstdint>

#include "render/vector3.h"

// Far clipping distance used by setPerspective: 100 at start, changed only by
// setFarPlane and kept for the rest of the run.
extern float farDistance;

// Projection gluPerspective(fovY, 4/3, 0.1, farDistance), identity modelview
// (current), depth test and culling on, lighting and blending off.
void setPerspective(float fovY);
void setFarPlane(float far);
// Identity projection and modelview (modelview current); depth test, culling,
// 2D texturing, lighting and blending off.
void set2D();

void clearColorBuffer();
void clearDepthBuffer();

// One glVertex2f at (x / 320 - 1, 1 - y / 240): with identity matrices the
// overlay's (0, 0) is the viewport's top-left corner and (640, 480) its bottom-right.
void overlayVertex(Point2 p);

// drawLine, fillRect, drawRect and fillQuad: a colour with alpha below 1 is
// drawn with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) blending, which is switched
// off afterwards; with alpha 1 the caller's blend state is used untouched.
// Each leaves its colour current; line calls leave their line width set.
// Line widths are given in pixels of the 640 x 480 picture and scaled with it.
void drawLine(Point2 p0, Point2 p1, Color4 color, float width);
// Always blended and anti-aliased; leaves GL_BLEND and GL_LINE_SMOOTH off.
void drawSmoothLine(Point2 p0, Point2 p1, Color4 color, float width);
void fillRect(float x0, float y0, float x1, float y1, Color4 color);
// Four separate one-unit-wide segments: top, right, bottom, left.
void drawRect(float x0, float y0, float x1, float y1, Color4 color);
void fillQuad(Point2 p1, Point2 p2, Point2 p3, Point2 p4, Color4 color);
// columns + 1 vertical and rows + 1 horizontal lines, the outer ones on the edges.
void drawGrid(float x0, float y0, float x1, float y1, std::uint16_t columns, std::uint16_t rows, Color4 color);
// Smooth polyline from ceil(min) to ceil(max) degrees in steps of stepDeg; the last
// segment may run past the end. A stepDeg below 1 draws nothing.
void drawArc(float cx, float cy, float radius, float fromDeg, float toDeg, Color4 color, int stepDeg, float width);
// Filled ring segment between radii r1 and r2 from the whole degree of startDeg
// through ceil(startDeg + sweepDeg), stepDeg per quad, with its curved edges and
// caps outlined. A stepDeg below 1 (which could never advance) draws nothing.
void drawArcBand(float cx, float cy, float r1, float r2, float startDeg, float sweepDeg, Color4 color, float stepDeg);
// Three textured squares of side 2 * half through center, in the z, y and x
// planes; changes no GL state.
void drawCrossSprite(const Vector3& center, float half);
