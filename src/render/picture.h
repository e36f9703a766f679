// Where the show's picture lies on the window's drawable. The show is composed
// for 640 x 480 pixels. On a drawable of another size the picture is the
// largest 4:3 rectangle that fits, centred, and the rest (the bars) stays
// black; the show as composed instead lets the picture fill the drawable,
// whatever its shape. Everything measured in pixels (line widths,
// render-to-texture captures) scales with the picture's width over 640, so a
// larger drawable shows the same composition in finer detail. At 640 x 480
// the picture is the whole drawable and every scale is exactly 1.
//
// One current picture, placed when the window's context is made (main thread).
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

struct PixelRect {
  int x = 0;  // lower-left corner, GL window coordinates (origin bottom-left)
  int y = 0;
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
};

struct Picture {
  static constexpr int BASE_WIDTH = 640;  // the size the show is composed for
  static constexpr int BASE_HEIGHT = 480;

  int surfaceWidth = BASE_WIDTH;  // the drawable, pixels
  int surfaceHeight = BASE_HEIGHT;
  PixelRect area{0, 0, BASE_WIDTH, BASE_HEIGHT};  // inside the drawable
  // False while frames are hidden (drawn with an empty scissor box, never
  // shown): copies out of the drawable may then be left out.
  bool shown = true;

  // Pixels per pixel of the 640 x 480 picture, the same across and down (for
  // a picture stretched over a drawable of another shape, the one across).
  double scale() const { return static_cast<double>(area.width) / BASE_WIDTH; }

  // A line width given for the 640 x 480 picture; exactly the given width there.
  float lineWidth(float basePixels) const { return static_cast<float>(basePixels * scale()); }

  // A whole number of pixels given for the 640 x 480 picture, rounded, at least 1.
  int pixels(int basePixels) const { return std::max(1, static_cast<int>(std::lround(basePixels * scale()))); }

  // The parts of the drawable outside the picture: the left and right bars
  // (full height), then the bottom and top ones (between them). A drawable of
  // 4:3 shape has none; one of another shape has two, and a drawable whose
  // sides do not divide into a 4:3 picture exactly may have thin ones on all
  // four sides. Empty rectangles stand for absent bars.
  std::array<PixelRect, 4> bars() const {
    const int right = area.x + area.width;
    const int top = area.y + area.height;
    return {PixelRect{0, 0, area.x, surfaceHeight}, PixelRect{right, 0, surfaceWidth - right, surfaceHeight},
            PixelRect{area.x, 0, area.width, area.y}, PixelRect{area.x, top, area.width, surfaceHeight - top}};
  }
};

// The largest 4:3 picture that fits a drawable of the given size, centred
// (rounded down towards the lower-left). Its sides are 4k x 3k pixels, so the
// scale is the same across and down; a drawable smaller than 4 x 3 gets an
// empty picture.
inline Picture fitPicture(int surfaceWidth, int surfaceHeight) {
  Picture picture;
  picture.surfaceWidth = surfaceWidth;
  picture.surfaceHeight = surfaceHeight;
  const int units = std::max(0, std::min(surfaceWidth / 4, surfaceHeight / 3));
  picture.area.width = 4 * units;
  picture.area.height = 3 * units;
  picture.area.x = (surfaceWidth - picture.area.width) / 2;
  picture.area.y = (surfaceHeight - picture.area.height) / 2;
  return picture;
}

// The picture over the whole drawable, whatever its shape: the show as
// composed, where a framed window's client area squeezes the picture.
inline Picture fillPicture(int surfaceWidth, int surfaceHeight) {
  Picture picture;
  picture.surfaceWidth = surfaceWidth;
  picture.surfaceHeight = surfaceHeight;
  picture.area = PixelRect{0, 0, surfaceWidth, surfaceHeight};
  return picture;
}

// The picture of the current context; 640 x 480 filling the drawable until a
// window places another.
inline Picture& currentPicture() {
  static Picture picture;
  return picture;
}

// Makes the picture current and confines drawing to it: viewport and scissor
// box on the picture, scissor test on, so neither drawing nor clears reach
// the bars.
inline void usePicture(const Picture& picture) {
  currentPicture() = picture;
  const PixelRect& area = picture.area;
  glViewport(area.x, area.y, area.width, area.height);
  glScissor(area.x, area.y, area.width, area.height);
  glEnable(GL_SCISSOR_TEST);
}

// Clears the current picture's bars to black, leaving the scissor box on the
// picture (and, when there were bars, the clear colour black). Makes no GL
// call at all when the picture fills the drawable.
inline void clearBars() {
  const Picture& picture = currentPicture();
  bool cleared = false;
  for (const PixelRect& bar : picture.bars()) {
    if (bar.empty()) continue;
    if (!cleared) glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glScissor(bar.x, bar.y, bar.width, bar.height);
    glClear(GL_COLOR_BUFFER_BIT);
    cleared = true;
  }
  if (cleared) glScissor(picture.area.x, picture.area.y, picture.area.width, picture.area.height);
}

// glLineWidth with a width given for the 640 x 480 picture.
inline void setLineWidth(float basePixels) { glLineWidth(currentPicture().lineWidth(basePixels)); }
