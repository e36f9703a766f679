// Modifiers that reshape a welded box in place: axis selection, inflation,
// angle-driven bumps, face pushes and extrusions, centring and normal jitter.
#include <algorithm>
#include <cmath>

#include "maths/maths.h"
#include "meshgen/mesh.h"
#include "meshgen/vector_arithmetic.h"

using meshgen::normalizedOrZero;

namespace {

// Which components offsetVertex and scaleVertex change, per axis mode.
struct AxisSelection {
  bool x, y, z;
};

// Indexed by axis mode, in the same order as the axis vectors setAxis builds from it.
constexpr AxisSelection AXIS_SELECTIONS[7] = {
    {true, false, false}, {false, true, false}, {false, false, true}, {true, true, false},
    {true, false, true},  {false, true, true},  {true, true, true},
};

// A mode outside 0..6 selects no component, which turns offsetVertex and scaleVertex into no-ops.
AxisSelection selectionOf(int axisMode) {
  if (axisMode < 0 || axisMode > 6) return {false, false, false};
  return AXIS_SELECTIONS[axisMode];
}

// Float operands widened to double, the result rounded once to float.
float added(float a, float b) { return static_cast<float>(static_cast<double>(a) + b); }
float multiplied(float a, float b) { return static_cast<float>(static_cast<double>(a) * b); }

}  // namespace

void Mesh::setAxis(int mode) {
  axisMode = mode;
  if (mode < 0 || mode > 6) return;
  const AxisSelection s = AXIS_SELECTIONS[mode];
  axis = Vector3(s.x ? 1.0f : 0.0f, s.y ? 1.0f : 0.0f, s.z ? 1.0f : 0.0f);
}

void Mesh::offsetVertex(int i, const Vector3& offset) {
  if (i < 0 || i >= vertexCount()) return;
  const AxisSelection s = selectionOf(axisMode);
  Vector3& p = positions[static_cast<std::size_t>(i)];
  if (s.x) p.x = added(p.x, offset.x);
  if (s.y) p.y = added(p.y, offset.y);
  if (s.z) p.z = added(p.z, offset.z);
}

void Mesh::scaleVertex(int i, const Vector3& factors) {
  if (i < 0 || i >= vertexCount()) return;
  const AxisSelection s = selectionOf(axisMode);
  Vector3& p = positions[static_cast<std::size_t>(i)];
  if (s.x) p.x = multiplied(p.x, factors.x);
  if (s.y) p.y = multiplied(p.y, factors.y);
  if (s.z) p.z = multiplied(p.z, factors.z);
}

// Example: v = (1, 0, 0), reference = (1, 1, 0): dot 1, lengthV 1, denominator sqrt 2, cosine
// 0.7071, result 45 degrees.
float Mesh::angleToAxis(const Vector3& v, const Vector3& reference) {
  // The dot product and the length of v are rounded to float before the
  // division; the reference's length is not.
  const float dot = static_cast<float>(v.dot(reference));
  const float lengthV = static_cast<float>(v.length());
  const double denominator = reference.length() * lengthV;
  if (denominator == 0.0) return 0.0f;  // no direction to measure
  // Rounding can push the cosine just past +-1, where acos is undefined.
  const double cosine = std::clamp(dot / denominator, -1.0, 1.0);
  return static_cast<float>(maths::acos(cosine) * RAD2DEG);
}

void Mesh::spherify(float fx, float fy, float fz) {
  if (positions.empty()) return;
  const Vector3 first = positions[0];
  // Vertex 0 is a box corner after buildBox; its distance from the origin, rounded to float, is
  // the target radius.
  const float radius = static_cast<float>(first.length());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const double distance = positions[i].length();
    if (distance == 0.0) continue;  // a vertex at the origin has no direction to move along
    // Example: radius sqrt 3 and a vertex (1, 0, 0) at distance 1 give k = 1.732, so with fx = 1
    // its x becomes 1.732.
    const double k = radius / distance;
    scaleVertex(static_cast<int>(i),
                Vector3(static_cast<float>(fx * k), static_cast<float>(fy * k), static_cast<float>(fz * k)));
  }
}

void Mesh::angularSineOffset(float amplitude, float frequency) {
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const Vector3 direction = normalizedOrZero(positions[i]);
    const float angle = angleToAxis(direction, axis);
    // The same amount goes to every selected component, a diagonal shift; angle 45 with frequency
    // 2 gives sin 90 degrees, the full amplitude.
    const float s = static_cast<float>(amplitude * maths::sin(static_cast<double>(DEG2RAD) * angle * frequency));
    offsetVertex(static_cast<int>(i), Vector3(s, s, s));
  }
}

template <typename AmountAtAngle>
void Mesh::pushAlongDirection(AmountAtAngle amountAtAngle) {
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // Each vertex reads only its own position, so the order of the loop does not change the
    // result.
    Vector3 direction = normalizedOrZero(positions[i]);
    const float angle = angleToAxis(direction, axis);
    // The amount is rounded to float before it scales the unit direction, which offsetVertex then
    // adds to the selected components.
    const float s = static_cast<float>(amountAtAngle(static_cast<double>(angle)));
    direction.scale(s);
    offsetVertex(static_cast<int>(i), direction);
  }
}

void Mesh::angularSinePush(float amplitude, float phaseDegrees) {
  pushAlongDirection(
      [&](double angle) { return amplitude * maths::sin((angle + phaseDegrees) * static_cast<double>(DEG2RAD)); });
}

void Mesh::angularTanPush(float amplitude, float frequency) {
  pushAlongDirection([&](double angle) {
    // sin lies in [-1, 1], so tan stays within about +-1.557 and the push within 1.557 times
    // amplitude.
    return amplitude * maths::tan(maths::sin(static_cast<double>(DEG2RAD) * angle * frequency));
  });
}

void Mesh::pushFace(int f, float distance) {
  // Welded vertices are shared with neighbouring faces, so those stretch with it; no normals are
  // recomputed.
  if (faces.empty() || f < 0 || f >= faceCount() || f >= static_cast<int>(faceNormals.size())) return;
  const Vector3 n = faceNormals[static_cast<std::size_t>(f)];
  for (std::uint32_t v : faces[static_cast<std::size_t>(f)].index) {
    Vector3& p = positions[v];
    p.x = static_cast<float>(static_cast<double>(n.x) * distance + p.x);
    p.y = static_cast<float>(static_cast<double>(n.y) * distance + p.y);
    p.z = static_cast<float>(static_cast<double>(n.z) * distance + p.z);
  }
}

void Mesh::extrudeFace(int f, float distance) {
  if (faces.empty() || f < 0 || f >= faceCount() || f >= static_cast<int>(faceNormals.size())) return;
  const Quad base = faces[static_cast<std::size_t>(f)];
  const Vector3 n = faceNormals[static_cast<std::size_t>(f)];
  // m is the index of the first new vertex; vertex m + k is the moved copy of base corner k.
  const std::uint32_t m = static_cast<std::uint32_t>(positions.size());
  for (std::uint32_t v : base.index) {
    const Vector3 p = positions[v];  // a copy: push_back may reallocate
    positions.push_back(Vector3(static_cast<float>(static_cast<double>(n.x) * distance + p.x),
                                static_cast<float>(static_cast<double>(n.y) * distance + p.y),
                                static_cast<float>(static_cast<double>(n.z) * distance + p.z)));
  }
  // Four zero normals for the four new vertices keep vertexNormals as long as positions when it
  // was before.
  vertexNormals.insert(vertexNormals.end(), 4, Vector3());
  const std::uint32_t q0 = base.index[0], q1 = base.index[1], q2 = base.index[2], q3 = base.index[3];
  // Each side quad joins a base edge, in the base's winding order, to the matching edge of the
  // moved cap.
  faces.push_back(Quad{{q0, q1, m + 1, m}});
  faces.push_back(Quad{{q2, q3, m + 3, m + 2}});
  faces.push_back(Quad{{q1, q2, m + 2, m + 1}});
  faces.push_back(Quad{{q3, q0, m, m + 3}});
  // Slot f now holds the cap while faceNormals[f] keeps the base's normal, so pushing or extruding
  // f again follows the same direction.
  faces[static_cast<std::size_t>(f)] = Quad{{m, m + 1, m + 2, m + 3}};
  faceNormals.insert(faceNormals.end(), 4, Vector3());
}

void Mesh::center() {
  if (positions.empty()) return;
  Vector3 low = positions[0];
  Vector3 high = positions[0];
  for (std::size_t i = 1; i < positions.size(); ++i) {
    const Vector3& p = positions[i];
    low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  // Midpoint of the box in double, rounded once: x spanning -1 to 3 gives 1, and the range becomes
  // -2 to 2.
  const Vector3 middle(static_cast<float>((static_cast<double>(low.x) + high.x) * 0.5),
                       static_cast<float>((static_cast<double>(low.y) + high.y) * 0.5),
                       static_cast<float>((static_cast<double>(low.z) + high.z) * 0.5));
  for (Vector3& p : positions) p = meshgen::difference(p, middle);
}

void Mesh::jitterNormals(float amount, RandomSource& random) {
  const float step = 0.01f;  // 0.0099999998 in single precision
  for (Vector3& n : vertexNormals) {
    // One rand() per normal, none for an empty array; a draw of 250 gives 50 * 0.0099999998 *
    // amount, about half of amount, and normals are not renormalized.
    const float s = static_cast<float>(static_cast<double>(random.rand() % 100) * step * amount);
    n = Vector3(added(n.x, s), added(n.y, s), added(n.z, s));
  }
}
