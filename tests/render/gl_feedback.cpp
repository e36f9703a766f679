/*
 * Implements the render test helpers. recordPrimitives runs a drawing callback in GL feedback mode
 * and decodes the buffer into lines and polygons. readFrame copies the 640x480 back buffer as
 * RGBA, and Frame::at and Frame::lit index it from the bottom row up. litBox scans that frame for
 * the bounding box of lit pixels and converts it to overlay rows.
 */
#include "gl_feedback.h"

namespace rendertest {

FedPrimitives recordPrimitives(const std::function<void()>& draw) {
  // Room for 2^20 floats. If drawing overflows it, glRenderMode returns a negative count and the
  // decode loop below reads nothing.
  std::vector<GLfloat> buffer(1 << 20);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  GLint used = glRenderMode(GL_RENDER);
  FedPrimitives result;
  // A GL_3D_COLOR_TEXTURE vertex is 11 floats: three coordinates, four colour values and four
  // texture values, of which only s and t are kept.
  auto vertexAt = [&](std::size_t& i) {
    FedVertex v;
    v.x = buffer[i];
    v.y = buffer[i + 1];
    v.z = buffer[i + 2];
    v.r = buffer[i + 3];
    v.g = buffer[i + 4];
    v.b = buffer[i + 5];
    v.a = buffer[i + 6];
    v.s = buffer[i + 7];
    v.t = buffer[i + 8];
    i += 11;
    return v;
  };
  std::size_t i = 0;
  while (used > 0 && i < static_cast<std::size_t>(used)) {
    // Each feedback record starts with its token stored as a float.
    GLint token = static_cast<GLint>(buffer[i++]);
    if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      FedVertex a = vertexAt(i);
      FedVertex b = vertexAt(i);
      result.lines.push_back({a, b});
    } else if (token == GL_POLYGON_TOKEN) {
      // A polygon token is followed by its vertex count.
      int n = static_cast<int>(buffer[i++]);
      std::vector<FedVertex> polygon;
      for (int k = 0; k < n; ++k) polygon.push_back(vertexAt(i));
      result.polygons.push_back(polygon);
    } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
               token == GL_COPY_PIXEL_TOKEN) {
      vertexAt(i);
    } else {
      // A pass-through token is followed by one value; this skips that value.
      ++i;  // pass-through value
    }
  }
  return result;
}

std::array<std::uint8_t, 4> Frame::at(int x, int y) const {
  // Rows are 640 pixels of 4 bytes each, with y = 0 as the bottom row.
  std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Frame::lit(int x, int y) const {
  auto p = at(x, y);
  return p[0] != 0 || p[1] != 0 || p[2] != 0;
}

Frame readFrame() {
  Frame frame;
  frame.rgba.resize(640 * 480 * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
  return frame;
}

Box litBox(const Frame& frame) {
  Box box;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (!frame.lit(x, y)) continue;
      // Window row 0 is overlay row 479.
      int top = 479 - y;  // overlay row of this window row
      if (box.empty) {
        // The first lit pixel starts the box as a single pixel, and later pixels only widen it.
        box = Box{false, x, top, x + 1, top + 1};
        continue;
      }
      if (x < box.left) box.left = x;
      if (x + 1 > box.right) box.right = x + 1;
      if (top < box.top) box.top = top;
      if (top + 1 > box.bottom) box.bottom = top + 1;
    }
  }
  return box;
}

}  // namespace rendertest
