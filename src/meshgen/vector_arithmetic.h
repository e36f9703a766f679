// Small Vector3 helpers shared by the box builder and the modifiers; internal
// to the mesh generator. Each component is computed in double precision and
// rounded once to float, like every stored value of a mesh.
#pragma once

#include "render/vector3.h"

namespace meshgen {

inline Vector3 difference(const Vector3& a, const Vector3& b) {
  return Vector3(static_cast<float>(static_cast<double>(a.x) - b.x), static_cast<float>(static_cast<double>(a.y) - b.y),
                 static_cast<float>(static_cast<double>(a.z) - b.z));
}

// normalize() that leaves a zero vector at zero instead of dividing by a zero
// length: faces of zero area (extrusions by 0 or along a zero normal) and a
// vertex at the origin get (0, 0, 0) rather than NaN.
inline Vector3 normalizedOrZero(Vector3 v) {
  if (v.length() == 0.0) return Vector3();
  v.normalize();
  return v;
}

}  // namespace meshgen
