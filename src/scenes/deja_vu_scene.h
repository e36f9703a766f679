// The deja-vu scene: a reflective centre figure inside a large backdrop, four
// small copies on a tilted orbit with swinging sprite curves into the centre,
// and a white 2D frame with captions and a column of changing numbers.
#pragma once

#include <array>
#include <string>

#include "scenes/point_array_scene.h"
#include "sequencer/show_services.h"

class DejaVuScene : public PointArrayScene {
 public:
  static constexpr int ANCHOR_COUNT = 4;
  static constexpr int SQUARE_COUNT = 10;       // jittered squares at x = 140, 180, ..., 500
  static constexpr int NUMBER_LINE_COUNT = 27;  // number column lines at y = 150, 160, ..., 410

  explicit DejaVuScene(ShowServices& services) : show(services) {}

  // Allocates the four anchor points (0,0,-20), (0,0,20), (0,0,0), (20,0,0).
  int init() override;
  int render(const FrameInfo& info) override;

  // The anchors the four small figures and the sprite curves start from;
  // empty before init and after shutdown.
  const std::vector<Vector3>& anchors() const { return points(); }

  // Vertical offsets of the white squares, left to right: v starts at 0 and
  // becomes 8 sin(x^3 + v^2) (radians, x^3 the exact integer cube, v stored
  // in single precision). Independent of time.
  static std::array<float, SQUARE_COUNT> squareJitter();
  // Text of the number column line at top y and t seconds:
  // "%.2f v" of (y + 30) sin(t DEG2RAD + y), y added in radians.
  static std::string numberLine(int y, float t);

 private:
  ShowServices& show;
};
