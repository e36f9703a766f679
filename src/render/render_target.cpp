#include "render/render_target.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/overlay.h"
#include "render/picture.h"

namespace {

bool allowedSize(int size) { return size == 64 || size == 128 || size == 256 || size == 512; }

// Textures of any size (OpenGL 2.0, or the extension before it).
bool anyTextureSize() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version && std::atoi(version) >= 2) return true;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions && std::strstr(extensions, "GL_ARB_texture_non_power_of_two") != nullptr;
}

// The capture side in pixels of the current picture for a side given for the
// 640 x 480 one: scaled, but no larger than the largest texture, and rounded
// down to a power of two where the GL has no other texture sizes. (Like a
// 512-row capture of the composed picture, a side longer than the picture's
// copies whatever lies beyond it.)
int captureSide(int baseSide, bool anySize) {
  int side = currentPicture().pixels(baseSide);
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (largest > 0) side = std::min(side, static_cast<int>(largest));
  if (!anySize) {
    int power = 1;
    while (power * 2 <= side) power *= 2;
    side = power;
  }
  return std::max(1, side);
}

}  // namespace

RenderTarget::~RenderTarget() {
  if (texture != 0) glDeleteTextures(1, &texture);
}

void RenderTarget::create(int newWidth, int newHeight) {
  if (!allowedSize(newWidth) || !allowedSize(newHeight)) return;
  width = newWidth;
  height = newHeight;
  const bool anySize = anyTextureSize();
  captureWidth = captureSide(width, anySize);
  captureHeight = captureSide(height, anySize);
  std::vector<GLubyte> black(static_cast<std::size_t>(captureWidth) * captureHeight * 3, 0);
  // A second create replaces the texture instead of leaking the first name.
  if (texture != 0) glDeleteTextures(1, &texture);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, captureWidth, captureHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, black.data());
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  savedViewportX = viewport[0];
  savedViewportY = viewport[1];
  savedViewportWidth = viewport[2];
  savedViewportHeight = viewport[3];
}

void RenderTarget::beginCapture() {
  const PixelRect& picture = currentPicture().area;
  glViewport(picture.x, picture.y, captureWidth, captureHeight);
}

void RenderTarget::endCapture() {
  glBindTexture(GL_TEXTURE_2D, texture);
  // The frame is drawn into the back buffer; read it from there even where the
  // context's default read buffer is another one.
  glReadBuffer(GL_BACK);
  // A hidden frame drew nothing to copy, and its capture is never drawn: a
  // frame draws only what it captured itself.
  if (currentPicture().shown) {
    const PixelRect& picture = currentPicture().area;
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, picture.x, picture.y, captureWidth, captureHeight, 0);
  }
  glViewport(savedViewportX, savedViewportY, savedViewportWidth, savedViewportHeight);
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
