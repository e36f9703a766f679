// Render-to-texture by copying: draw into the lower-left corner of the picture,
// copy it into a texture, lay that texture over the whole overlay later. Sizes
// 64, 128, 256 or 512 in each direction, in pixels of the 640 x 480 picture:
// on a larger picture the corner and the texture grow with it, so the capture
// holds the same view in as many pixels as the picture gives it.
#pragma once

#include <GL/gl.h>

class RenderTarget {
 public:
  GLuint texture = 0;  // 0 until created
  int width = 0;       // pixels of the 640 x 480 picture
  int height = 0;
  int captureWidth = 0;  // pixels of the current picture: the corner and the texture
  int captureHeight = 0;
  int savedViewportX = 0;  // viewport at creation, restored by endCapture
  int savedViewportY = 0;
  int savedViewportWidth = 0;
  int savedViewportHeight = 0;

  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  ~RenderTarget();

  // A black RGB texture, linear filtering, clamped edges, left bound, sized
  // for the current picture. Any other size than 64, 128, 256, 512 is refused
  // silently.
  void create(int newWidth, int newHeight);
  // Viewport on the capture corner at the picture's lower-left.
  void beginCapture();
  // Copies the corner from the back buffer into the texture (not in a hidden
  // frame, which drew nothing); viewport back to the one saved at creation.
  void endCapture();
  void bind() const;
  // The texture over the overlay with colour (1, 1, 1, alpha) and the caller's
  // blend function; leaves GL_BLEND off and GL_TEXTURE_2D on.
  void drawFullScreen(float alpha);
};
