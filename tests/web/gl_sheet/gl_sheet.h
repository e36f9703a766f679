// The GL sheet: one 640x480 frame of 16 cells (4 across, 4 down, 160x120
// pixels each), each drawing one part of the OpenGL subset the show uses, the
// way the show uses it. The same routine is built against the native GL
// (Mesa) and against the web build's subset on WebGL 2; the two pictures are
// compared cell by cell.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace glsheet {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int COLUMNS = 4;
constexpr int ROWS = 4;
constexpr int CELL_WIDTH = WIDTH / COLUMNS;
constexpr int CELL_HEIGHT = HEIGHT / ROWS;

// Cell names, row by row from the top-left; the comparison prints them.
extern const char* const CELL_NAMES[COLUMNS * ROWS];

struct Entry {
  PFNGLACTIVETEXTUREARBPROC activeTexture;
  PFNGLMULTITEXCOORD2FARBPROC multiTexCoord;
};

// Draws the whole sheet into the current context's 640x480 drawable (the
// back buffer, left there for glReadPixels). The first call also makes the
// sheet's textures and meshes; later calls draw the same picture again.
void drawSheet(const Entry& entry);

// Draws the sheet `repeats` times more, each finished with a one-pixel read
// (which waits for the drawing), and returns the mean milliseconds per sheet
// by the clock given (milliseconds).
double timeSheet(const Entry& entry, int repeats, double (*milliseconds)());

}  // namespace glsheet
