// The gl* entry points that give vertices: glBegin / glEnd with the current
// colour, normal and texture coordinates, and the client arrays drawn by
// glDrawElements / glDrawArrays.
#include <GL/gl.h>

#include <cstdint>

#include "context.h"

using namespace platform::web;

extern "C" {

// ---- Immediate mode

void glBegin(GLenum mode) {
  // Starting a primitive throws away any vertices collected so far; it does not check whether a
  // glBegin is already open.
  context.state.inBegin = true;
  context.state.beginMode = mode;
  context.state.immediate.clear();
}

void glEnd(void) {
  // A glEnd with no open glBegin draws nothing and records GL_INVALID_OPERATION.
  if (!context.state.inBegin) {
    setError(GL_INVALID_OPERATION);
    return;
  }
  // The list is cleared again after submit, so a stray glVertex after glEnd adds nothing and the
  // next glBegin also starts empty.
  context.state.inBegin = false;
  submit(context.state.beginMode, context.state.immediate, false);
  context.state.immediate.clear();
}

// glVertex2f gives z = 0 and w = 1, so glVertex2f(3, 4) is the point (3, 4, 0, 1).
void glVertex2f(GLfloat x, GLfloat y) {
  // A vertex given outside glBegin / glEnd is dropped without an error, and the current colour,
  // normal and texture coordinates are taken here, so they must be set before the glVertex they
  // belong to.
  if (context.state.inBegin) context.state.immediate.push_back(currentVertex(x, y, 0, 1));
}

void glVertex2fv(const GLfloat* v) { glVertex2f(v[0], v[1]); }

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  if (context.state.inBegin) context.state.immediate.push_back(currentVertex(x, y, z, 1));
}

void glVertex3fv(const GLfloat* v) { glVertex3f(v[0], v[1], v[2]); }

void glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
  if (context.state.inBegin) context.state.immediate.push_back(currentVertex(x, y, z, w));
}

// Alpha is set to 1, which replaces any alpha given by an earlier glColor4*.
void glColor3f(GLfloat red, GLfloat green, GLfloat blue) { context.state.color = {red, green, blue, 1.0f}; }

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
  context.state.color = {red, green, blue, alpha};
}

void glColor4fv(const GLfloat* v) { context.state.color = {v[0], v[1], v[2], v[3]}; }

void glColor4ub(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha) {
  // Each byte maps linearly onto [0, 1]: 255 gives 1.0 and 128 gives about 0.502.
  context.state.color = {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { context.state.normal = {x, y, z}; }

// Only unit 0's coordinates are set; unit 1's are not touched.
void glTexCoord2f(GLfloat s, GLfloat t) {
  context.state.units[0].s = s;
  context.state.units[0].t = t;
}

void glLineWidth(GLfloat width) {
  // A width of zero or less is refused and the previous width is kept.
  if (width <= 0) {
    setError(GL_INVALID_VALUE);
    return;
  }
  context.state.lineWidth = width;
}

// ---- Client arrays

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  // Only the pointer is stored and nothing is read until a draw call, so the caller's memory must
  // stay valid until glDrawElements or glDrawArrays runs.
  context.state.vertexArray.size = size;
  context.state.vertexArray.type = type;
  context.state.vertexArray.stride = stride;
  context.state.vertexArray.pointer = pointer;
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
  // Normals always have three components; no size argument exists.
  context.state.normalArray.size = 3;
  context.state.normalArray.type = type;
  context.state.normalArray.stride = stride;
  context.state.normalArray.pointer = pointer;
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  // The array goes to the client-active unit, not the unit chosen for texturing.
  ClientArray& a = context.state.texCoordArray[context.state.clientActiveUnit];
  a.size = size;
  a.type = type;
  a.stride = stride;
  a.pointer = pointer;
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
  if (count < 0) {
    setError(GL_INVALID_VALUE);
    return;
  }
  // When the arrays cannot be drawn, or there is no index pointer, nothing is drawn and no error
  // is set.
  if (!arraysDrawable() || indices == nullptr) return;
  auto& gathered = context.renderer.gathered;
  // gathered is a reusable buffer, resized to exactly count; a count of 0 submits an empty list.
  gathered.resize(static_cast<std::size_t>(count));
  for (GLsizei i = 0; i < count; ++i) {
    std::uint32_t index;
    // The index type is checked per index, so with count 0 a bad type sets no error; with a bad
    // type the first index ends the call and nothing is submitted.
    switch (type) {
      case GL_UNSIGNED_INT:
        index = static_cast<const std::uint32_t*>(indices)[i];
        break;
      case GL_UNSIGNED_SHORT:
        index = static_cast<const std::uint16_t*>(indices)[i];
        break;
      case GL_UNSIGNED_BYTE:
        index = static_cast<const std::uint8_t*>(indices)[i];
        break;
      default:
        setError(GL_INVALID_ENUM);
        return;
    }
    gathered[static_cast<std::size_t>(i)] = arrayVertex(static_cast<int>(index));
  }
  submit(mode, gathered, true);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  if (count < 0) {
    setError(GL_INVALID_VALUE);
    return;
  }
  if (!arraysDrawable()) return;
  auto& gathered = context.renderer.gathered;
  gathered.resize(static_cast<std::size_t>(count));
  // Vertices first to first + count - 1 are read in order.
  for (GLsizei i = 0; i < count; ++i) gathered[static_cast<std::size_t>(i)] = arrayVertex(first + i);
  submit(mode, gathered, true);
}

}  // extern "C"
