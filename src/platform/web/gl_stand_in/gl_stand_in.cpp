// Until our OpenGL layer is in the tree: the calls the show makes, which only
// clear the canvas and otherwise draw nothing. Enough to run the show (loop,
// sound, timing), not to see it.
#include "platform/web/gl/gl_subset.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

extern "C" {
// The WebGL-backed entry points of emscripten's GL layer; the few calls below that reach the
// canvas forward to these.
void emscripten_glClear(GLbitfield mask);
void emscripten_glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glEnable(GLenum capability);
void emscripten_glDisable(GLenum capability);
void emscripten_glFinish();
void emscripten_glFlush();
}

namespace {
// Texture names handed out by glGenTextures; starting at 1 keeps 0, the default texture's name,
// out of use, and since no call takes names back, none is given out twice.
GLuint nextTexture = 1;
}

extern "C" {

void glClear(GLbitfield mask) { emscripten_glClear(mask); }
void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { emscripten_glClearColor(r, g, b, a); }
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) { emscripten_glViewport(x, y, width, height); }
void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) { emscripten_glScissor(x, y, width, height); }
// Only the scissor test is passed on, since it limits what glClear touches; every other capability
// has no effect when nothing is drawn.
void glEnable(GLenum capability) {
  if (capability == GL_SCISSOR_TEST) emscripten_glEnable(capability);
}
void glDisable(GLenum capability) {
  if (capability == GL_SCISSOR_TEST) emscripten_glDisable(capability);
}
void glFinish() { emscripten_glFinish(); }
void glFlush() { emscripten_glFlush(); }
// Asked for GL_EXTENSIONS, it reports multitexture, which glSubsetProcAddress backs with its two
// no-op functions; any other name gets the same fixed text.
const GLubyte* glGetString(GLenum name) {
  static const char extensions[] = "GL_ARB_multitexture";
  static const char other[] = "stand-in";
  return reinterpret_cast<const GLubyte*>(name == GL_EXTENSIONS ? extensions : other);
}
void glGetIntegerv(GLenum name, GLint* values) {
  // Zero first, so a name not handled below reads as 0.
  values[0] = 0;
  // Viewport limits fill both entries, width and height.
  if (name == GL_MAX_VIEWPORT_DIMS) values[0] = values[1] = 8192;
  // 4096 for the largest texture size, 4 for the number of texture units.
  if (name == GL_MAX_TEXTURE_UNITS_ARB || name == GL_MAX_TEXTURE_SIZE) values[0] = name == GL_MAX_TEXTURE_SIZE ? 4096 : 4;
}
void glGetFloatv(GLenum, GLfloat* values) {
  // A 4x4 identity matrix whatever is asked: only indices 0, 5, 10 and 15 satisfy i % 5 == 0, and
  // they are the diagonal in column-major order.
  for (int i = 0; i < 16; ++i) values[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
void glGenTextures(GLsizei count, GLuint* names) {
  // Names keep counting up across calls: two calls asking for two names each give 1, 2 and then 3,
  // 4.
  for (GLsizei i = 0; i < count; ++i) names[i] = nextTexture++;
}
void glReadPixels(GLint, GLint, GLsizei width, GLsizei height, GLenum format, GLenum, void* pixels) {
  // The caller reads black: for 640x480 in GL_RGBA, 640 * 480 * 4 = 1,228,800 bytes are zeroed;
  // any other format counts 3 bytes a pixel.
  std::memset(pixels, 0, static_cast<std::size_t>(width) * height * (format == GL_RGBA ? 4 : 3));
}
// The calls from here on accept their arguments and do nothing.
void glBegin(GLenum) {}
void glEnd() {}
void glBindTexture(GLenum, GLuint) {}
void glBlendFunc(GLenum, GLenum) {}
void glClearDepth(GLclampd) {}
void glColor3f(GLfloat, GLfloat, GLfloat) {}
void glColor4f(GLfloat, GLfloat, GLfloat, GLfloat) {}
void glColor4fv(const GLfloat*) {}
void glCopyTexImage2D(GLenum, GLint, GLenum, GLint, GLint, GLsizei, GLsizei, GLint) {}
void glDeleteTextures(GLsizei, const GLuint*) {}
void glDepthFunc(GLenum) {}
void glDepthMask(GLboolean) {}
void glDisableClientState(GLenum) {}
void glEnableClientState(GLenum) {}
void glDrawElements(GLenum, GLsizei, GLenum, const GLvoid*) {}
void glLineWidth(GLfloat) {}
void glLoadIdentity() {}
void glMatrixMode(GLenum) {}
void glMultMatrixf(const GLfloat*) {}
void glNormalPointer(GLenum, GLsizei, const GLvoid*) {}
void glPixelStorei(GLenum, GLint) {}
void glPopMatrix() {}
void glPushMatrix() {}
void glReadBuffer(GLenum) {}
void glRotatef(GLfloat, GLfloat, GLfloat, GLfloat) {}
void glScalef(GLfloat, GLfloat, GLfloat) {}
void glTexCoord2f(GLfloat, GLfloat) {}
void glTexCoordPointer(GLint, GLenum, GLsizei, const GLvoid*) {}
void glTexEnvi(GLenum, GLenum, GLint) {}
void glTexGeni(GLenum, GLenum, GLint) {}
void glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid*) {}
void glTexParameteri(GLenum, GLenum, GLint) {}
void glTranslatef(GLfloat, GLfloat, GLfloat) {}
void glVertex2f(GLfloat, GLfloat) {}
void glVertex2fv(const GLfloat*) {}
void glVertex3f(GLfloat, GLfloat, GLfloat) {}
void glVertexPointer(GLint, GLenum, GLsizei, const GLvoid*) {}
void gluPerspective(GLdouble, GLdouble, GLdouble, GLdouble) {}
// 0 is GLU's success result, so callers go on as if the mipmaps were built.
GLint gluBuild2DMipmaps(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) { return 0; }

}  // extern "C"

namespace {

void activeTexture(GLenum) {}
void multiTexCoord(GLenum, GLfloat, GLfloat) {}

}  // namespace

namespace platform::web {

bool initGlSubset(int width, int height) {
  // Only the viewport is set, to the drawable size makeCurrent passes; nothing here can fail, so
  // the result is always true.
  emscripten_glViewport(0, 0, width, height);
  return true;
}

const char* glSubsetError() { return ""; }

// Exact-name match on the two multitexture functions; any other name gets null.
void* glSubsetProcAddress(const char* name) {
  if (std::strcmp(name, "glActiveTextureARB") == 0) return reinterpret_cast<void*>(&activeTexture);
  if (std::strcmp(name, "glMultiTexCoord2fARB") == 0) return reinterpret_cast<void*>(&multiTexCoord);
  return nullptr;
}

}  // namespace platform::web
