// Base of the two scenes that hold one heap array of points from init to
// shutdown (the deja-vu anchors and the morph points). Both share this one
// shutdown, which releases the array; releasing an empty array is harmless.
#pragma once

#include <vector>

#include "render/vector3.h"
#include "sequencer/scene.h"

class PointArrayScene : public Scene {
 public:
  // Releases the point array (also when init never ran); returns 0.
  int shutdown() final;

 protected:
  // Replaces the array by count zeroed points.
  void allocatePoints(int count);
  std::vector<Vector3>& points() { return pointArray; }
  const std::vector<Vector3>& points() const { return pointArray; }

 private:
  std::vector<Vector3> pointArray;  // the one heap block the scene holds
};
