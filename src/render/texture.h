// A finished generated texture: the GL texture object a canvas was uploaded
// into, and its size. Records own no pixels and do not delete the GL object
// (GL names live as long as the rendering context).
#pragma once

#include <GL/gl.h>

struct Texture {
  GLuint glName = 0;
  int width = 0;
  int height = 0;

  void bind() const { glBindTexture(GL_TEXTURE_2D, glName); }
};
