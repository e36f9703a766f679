// The gl* (and glu*) entry points of the matrix stacks, the viewport and the
// scissor box.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>

#include "context.h"

using namespace platform::web;

extern "C" {

// ---- Matrices, viewport, scissor

void glMatrixMode(GLenum mode) {
  // Any other mode sets GL_INVALID_ENUM and keeps the previous mode, so currentMatrix and
  // currentStack go on naming the same stack as before.
  if (mode == GL_MODELVIEW || mode == GL_PROJECTION || mode == GL_TEXTURE)
    context.state.matrixMode = mode;
  else
    setError(GL_INVALID_ENUM);
}

void glLoadIdentity(void) { currentMatrix() = Matrix4::identity(); }

void glPushMatrix(void) {
  // push fails only at the stack's maximum depth and pop only at depth 1; in both cases the stack
  // stays as it was and just the error is recorded.
  if (!currentStack().push()) setError(GL_INVALID_OPERATION);
}

void glPopMatrix(void) {
  if (!currentStack().pop()) setError(GL_INVALID_OPERATION);
}

// Nothing is flushed here: a changed matrix only affects vertices submitted after it, so the
// matrix can change freely between primitives.
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { currentMatrix() = translated(currentMatrix(), x, y, z); }

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  currentMatrix() = rotated(currentMatrix(), angle, x, y, z);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) { currentMatrix() = scaled(currentMatrix(), x, y, z); }

void glLoadMatrixf(const GLfloat* m) { std::copy(m, m + 16, currentMatrix().m.begin()); }

void glMultMatrixf(const GLfloat* m) {
  Matrix4 other;
  std::copy(m, m + 16, other.m.begin());
  currentMatrix() = multiply(currentMatrix(), other);
}

void glMultMatrixd(const GLdouble* m) {
  Matrix4 other;
  // Each double is rounded to float before the product, so the multiply itself runs in float
  // exactly as for glMultMatrixf.
  for (int i = 0; i < 16; ++i) other.m[i] = static_cast<float>(m[i]);
  currentMatrix() = multiply(currentMatrix(), other);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (width < 0 || height < 0) {
    setError(GL_INVALID_VALUE);
    return;
  }
  const std::array<int, 2>& largest = context.state.maxViewport;
  // Width and height are cut to the largest viewport, e.g. 8000 x 600 with a 4096 x 4096 limit
  // becomes 4096 x 600; x and y are kept as given, negative or not.
  context.state.viewport = {x, y, std::min<int>(width, largest[0]), std::min<int>(height, largest[1])};
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (width < 0 || height < 0) {
    setError(GL_INVALID_VALUE);
    return;
  }
  context.state.scissor = {x, y, width, height};
}

// ---- GLU

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
  Matrix4 m;
  // Degenerate arguments leave the current matrix as it was and record no GL error.
  if (!perspectiveMatrix(fovy, aspect, zNear, zFar, m)) return;
  currentMatrix() = multiply(currentMatrix(), m);
}

}  // extern "C"
