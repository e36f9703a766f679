// Lines of the asked width on any GL. A fixed-function GL draws lines only as
// wide as its ranges allow (GL_ALIASED_LINE_WIDTH_RANGE,
// GL_SMOOTH_LINE_WIDTH_RANGE; many stop at 1 pixel, some at 10), and clamps a
// wider width silently, so a large picture's lines (4.5 and 9 pixels at 4K)
// would come out thin. Code that draws lines keeps its own GL calls when
// lineWidthFits() and otherwise hands the same vertices to drawLineQuads,
// which draws each segment as the window-space quad the GL would have covered
// (raster/line_geometry.h, the same quads the browser's GL layer draws).
//
// One set of limits, for the current context: queryLineWidthLimits when a
// context is made current (main thread).
#pragma once

#include <GL/gl.h>

#include <cstddef>

struct LineWidthRange {
  float smallest = 1.0f;  // pixels
  float largest = 1.0f;
};

struct LineWidthLimits {
  LineWidthRange aliased;
  LineWidthRange smooth;  // GL_LINE_SMOOTH on
};

// Reads the current context's ranges once (a GL that reports less than 1
// pixel counts as 1). TE_LINE_WIDTH_LIMIT=N in the environment (pixels, at
// least 1) caps both at N: the show then draws as on a GL with narrow lines.
void queryLineWidthLimits();
// The limits last queried; the first call with none queried yet queries them.
const LineWidthLimits& lineWidthLimits();
// Replaces the current limits (tests).
void setLineWidthLimits(const LineWidthLimits& limits);

// Whether the GL draws lines of the current glLineWidth in the current mode
// (GL_LINE_SMOOTH on or off) at that width itself.
bool lineWidthFits();

struct LineVertex {
  float x = 0, y = 0, z = 0;         // object coordinates
  float r = 1, g = 1, b = 1, a = 1;  // colour, 0..1
};

// GL_LINES, GL_LINE_STRIP or GL_LINE_LOOP through the vertices, drawn as
// triangles with the current matrices, viewport, glLineWidth and
// GL_LINE_SMOOTH, and whatever blending, depth and scissor state is on: an
// aliased segment as its parallelogram (the width rounded to whole pixels), a
// smooth one as its rectangle with the coverage a GL gives its pixels in the
// vertex alpha (so smooth lines need blending on, as GL's do). Segments are
// clipped to the near plane as lines are, and their colours interpolated
// with perspective as a line's are. Untextured. Leaves the matrices, the
// matrix mode, culling and the current colour as they were.
void drawLineQuads(GLenum mode, const LineVertex* vertices, std::size_t count);
