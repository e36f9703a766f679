// Test helpers: record what a drawing call sends to GL (feedback mode, window
// coordinates with colour and texture coordinate per vertex) and read the
// whole back buffer.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace rendertest {

struct FedVertex {
  float x = 0, y = 0, z = 0;         // window coordinates, y upwards
  float r = 0, g = 0, b = 0, a = 0;  // colour
  float s = 0, t = 0;                // texture coordinate
  // Overlay y (downwards) of this window position on a 480-row viewport.
  float overlayY() const { return 480.0f - y; }
};

struct FedPrimitives {
  std::vector<std::array<FedVertex, 2>> lines;
  std::vector<std::vector<FedVertex>> polygons;  // quads arrive as two triangles
};

// Runs draw in feedback mode and returns what it produced.
FedPrimitives recordPrimitives(const std::function<void()>& draw);

// RGBA of the whole 640 x 480 back buffer, rows bottom-up.
struct Frame {
  std::vector<std::uint8_t> rgba;
  std::array<std::uint8_t, 4> at(int x, int y) const;
  // True when any channel of the pixel is non-zero.
  bool lit(int x, int y) const;
};
Frame readFrame();

// Bounding box of the lit pixels in overlay coordinates (x right, y down);
// empty when nothing is lit.
struct Box {
  bool empty = true;
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};
Box litBox(const Frame& frame);

}  // namespace rendertest
