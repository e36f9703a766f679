#include "render/render_target.h"

#include <vector>

#include "render/overlay.h"

namespace {
bool allowedSize(int size) { return size == 64 || size == 128 || size == 256 || size == 512; }
}  // namespace

RenderTarget::~RenderTarget() {
  if (texture != 0) glDeleteTextures(1, &texture);
}

void RenderTarget::create(int newWidth, int newHeight) {
  if (!allowedSize(newWidth) || !allowedSize(newHeight)) return;
  width = newWidth;
  height = newHeight;
  std::vector<GLubyte> black(static_cast<std::size_t>(width) * height * 3, 0);
  // A second create replaces the texture instead of leaking the first name.
  if (texture != 0) glDeleteTextures(1, &texture);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, black.data());
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  savedViewportWidth = viewport[2];
  savedViewportHeight = viewport[3];
}

void RenderTarget::beginCapture() { glViewport(0, 0, width, height); }

void RenderTarget::endCapture() {
  glBindTexture(GL_TEXTURE_2D, texture);
  // The frame is drawn into the back buffer; read it from there even where the
  // context's default read buffer is another one.
  glReadBuffer(GL_BACK);
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, width, height, 0);
  glViewport(0, 0, savedViewportWidth, savedViewportHeight);
}

void RenderTarget::bind() const { glBindTexture(GL_TEXTURE_2D, texture); }

void RenderTarget::drawFullScreen(float alpha) {
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  bind();
  const GLfloat rgba[4] = {1.0f, 1.0f, 1.0f, alpha};
  glColor4fv(rgba);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  overlayVertex({0, 0});
  glTexCoord2f(1, 1);
  overlayVertex({640, 0});
  glTexCoord2f(1, 0);
  overlayVertex({640, 480});
  glTexCoord2f(0, 0);
  overlayVertex({0, 480});
  glEnd();
  glDisable(GL_BLEND);
}
