// One cubic Hermite segment from p0 (t = 0) to p1 (t = 1) with tangents t0 and
// t1. evaluate does not clamp t, so values outside 0..1 extrapolate; the basis
// weights of the last evaluation stay in the object.
#pragma once

#include "render/vector3.h"

class HermiteCurve {
 public:
  Vector3 p0;
  Vector3 p1;
  Vector3 t0;
  Vector3 t1;
  float h00 = 0.0f;
  float h01 = 0.0f;
  float h10 = 0.0f;
  float h11 = 0.0f;

  void setEnds(Vector3 start, Vector3 end);
  void setTangents(Vector3 startTangent, Vector3 endTangent);
  Vector3 evaluate(float t);
};
