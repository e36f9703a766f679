// Over emscripten's generic emulation, which lacks texture-coordinate
// generation, mipmap building and a second set of texture coordinates:
// enough to run the show, not to draw it as it looks.
#include "platform/web/gl/gl_subset.h"

#include <GL/gl.h>

#include <cstring>

extern "C" {

void glTexGeni(GLenum, GLenum, GLint) {}

int gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format, GLenum type,
                      const void* data) {
  glTexImage2D(target, 0, format, width, height, 0, format, type, data);
  return 0;
}

}  // extern "C"

namespace {

void activeTexture(GLenum unit) { glActiveTexture(unit); }
void multiTexCoord(GLenum unit, GLfloat s, GLfloat t) {
  if (unit == GL_TEXTURE0) glTexCoord2f(s, t);
}

}  // namespace

namespace platform::web {

bool initGlSubset(int width, int height) {
  glViewport(0, 0, width, height);
  return true;
}

const char* glSubsetError() { return ""; }

void* glSubsetProcAddress(const char* name) {
  if (std::strcmp(name, "glActiveTextureARB") == 0) return reinterpret_cast<void*>(&activeTexture);
  if (std::strcmp(name, "glMultiTexCoord2fARB") == 0) return reinterpret_cast<void*>(&multiTexCoord);
  return nullptr;
}

}  // namespace platform::web
