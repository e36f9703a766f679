// The morph scene: before a turning textured backdrop, a point-and-line figure
// morphing back and forth through generated meshes 3, 4 and 5; over it three
// boxes that jump on the song's beat rows, jagged white bands and captions.
#pragma once

#include <array>
#include <string_view>

#include "render/random_source.h"
#include "render/vector3.h"
#include "scenes/point_array_scene.h"
#include "sequencer/beat_table.h"
#include "sequencer/show_services.h"

class Mesh;

class MorphScene : public PointArrayScene {
 public:
  static constexpr int BOX_COUNT = 3;
  static constexpr int BAND_COLUMNS = 40;  // x = 0, 16, ..., 624
  // Left-aligned under the caption: 59 characters, the last one a space.
  static constexpr std::string_view DEDICATION = "dedicated to all mortals    from bracova  romania  in 2005 ";

  // The jagged bands of one column: the top band reaches down to top, the
  // bottom band up to bottom (overlay units, y downward).
  struct BandColumn {
    float top = 0.0f;
    float bottom = 0.0f;
  };

  explicit MorphScene(ShowServices& services) : show(services) {}

  // Allocates one zeroed morph point per vertex of generated mesh 3.
  int init() override;
  int render(const FrameInfo& info) override;

  // Rewritten every frame; empty before init and after shutdown.
  const std::vector<Vector3>& morphPoints() const { return points(); }
  // Top-left corners of the three beat boxes: (0, 0) until the first beat
  // frame, then kept for the whole run.
  const std::array<Point2, BOX_COUNT>& boxCorners() const { return corners; }

  // Morph weight at t seconds: |2 sin(10 t deg)|, 0..2 with period 18 s;
  // 0 is mesh 3, 1 mesh 4, 2 mesh 5.
  static float morphWeight(float t);
  // Fills points[i] (for every i below points.size()) with the blend of the
  // three meshes' vertex i at weight w; a vertex a mesh lacks reads (0, 0, 0).
  static void blendMeshes(const Mesh& first, const Mesh& second, const Mesh& third, float w,
                          std::vector<Vector3>& points);
  // On a beat row (beats.isBeat(order, row)) gives every corner, in box order,
  // a new x = 10 + rand % 200 and then y = 100 + rand % 200: six draws.
  // Otherwise leaves the corners and the random source untouched.
  static void moveBoxesOnBeat(const BeatTable& beats, int order, int row, RandomSource& random,
                              std::array<Point2, BOX_COUNT>& corners);
  // The jagged bands, left to right. Independent of time: v starts at 0, then
  // per column (c = x^3 rounded to single precision, v single precision)
  // v = 8 sin(c + v^2) gives top = 100 + v, and v = 8 cos(x v + c) gives
  // bottom = 380 - v.
  static std::array<BandColumn, BAND_COLUMNS> bandColumns();

 private:
  ShowServices& show;
  std::array<Point2, BOX_COUNT> corners{};
};
