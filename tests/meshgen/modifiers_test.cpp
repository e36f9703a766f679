// Mesh modifiers: axis selection, inflation, angle-driven bumps, face pushes
// and extrusions, centring and normal jitter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "case_names.h"
#include "meshgen/mesh.h"

namespace {

// sqrt(18.75) = sqrt(3 * 2.5 * 2.5) ≈ 4.330127, the length of any (±2.5, ±2.5, ±2.5).
const double CUBE_RADIUS = std::sqrt(18.75);  // distance of a corner of the 5 x 5 x 5 box

// Linear search with exact float equality; it returns the first match or -1. After the weld no
// coordinates repeat, so at most one vertex matches.
int findVertex(const Mesh& mesh, float x, float y, float z) {
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    const Vector3 p = mesh.position(i);
    if (p.x == x && p.y == y && p.z == z) return i;
  }
  return -1;
}

// Comparing these sets shows that the shape is unchanged whatever the vertex order, and however
// many vertices repeat a position.
std::set<std::tuple<float, float, float>> distinctPositions(const Mesh& mesh) {
  std::set<std::tuple<float, float, float>> result;
  for (const Vector3& p : mesh.positions) result.insert({p.x, p.y, p.z});
  return result;
}

// --- setAxis, offsetVertex, scaleVertex ---

struct AxisCase {
  int mode;
  Vector3 axis;
  bool x, y, z;  // components that change
};

class AxisModes : public testing::TestWithParam<AxisCase> {};

TEST_P(AxisModes, SelectTheAxisAndTheComponentsThatChange) {
  const AxisCase c = GetParam();
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 1);  // vertex 0 = (-2.5, -2.5, 2.5), vertex 1 = (2.5, -2.5, 2.5)
  mesh.setAxis(c.mode);
  EXPECT_EQ(mesh.axisMode, c.mode);
  EXPECT_EQ(mesh.axis.x, c.axis.x);
  EXPECT_EQ(mesh.axis.y, c.axis.y);
  EXPECT_EQ(mesh.axis.z, c.axis.z);

  // Only the selected components get the offset. For mode 0 this gives x = -2.5 + 1 = -1.5 while y
  // and z stay at -2.5 and 2.5.
  mesh.offsetVertex(0, Vector3(1, 2, 3));
  EXPECT_EQ(mesh.position(0).x, c.x ? -1.5f : -2.5f);
  EXPECT_EQ(mesh.position(0).y, c.y ? -0.5f : -2.5f);
  EXPECT_EQ(mesh.position(0).z, c.z ? 5.5f : 2.5f);

  // Selected components are multiplied: x 2.5 * 2 = 5, y -2.5 * 3 = -7.5, z 2.5 * 4 = 10.
  mesh.scaleVertex(1, Vector3(2, 3, 4));
  EXPECT_EQ(mesh.position(1).x, c.x ? 5.0f : 2.5f);
  EXPECT_EQ(mesh.position(1).y, c.y ? -7.5f : -2.5f);
  EXPECT_EQ(mesh.position(1).z, c.z ? 10.0f : 2.5f);

  // Out-of-range vertices are ignored.
  const auto before = mesh.positions;
  // One past the last vertex and -1 test both ends of the valid range.
  mesh.offsetVertex(mesh.vertexCount(), Vector3(1, 1, 1));
  mesh.scaleVertex(-1, Vector3(2, 2, 2));
  EXPECT_EQ(mesh.positions.size(), before.size());
}

// Modes 0 to 2 pick one axis, 3 to 5 the pairs xy, xz and yz, and 6 all three.
INSTANTIATE_TEST_SUITE_P(
    Modes, AxisModes,
    testing::Values(AxisCase{0, {1, 0, 0}, true, false, false}, AxisCase{1, {0, 1, 0}, false, true, false},
                    AxisCase{2, {0, 0, 1}, false, false, true}, AxisCase{3, {1, 1, 0}, true, true, false},
                    AxisCase{4, {1, 0, 1}, true, false, true}, AxisCase{5, {0, 1, 1}, false, true, true},
                    AxisCase{6, {1, 1, 1}, true, true, true}),
    [](const testing::TestParamInfo<AxisCase>& param) { return "Mode" + std::to_string(param.param.mode); });

// Mode 9 is stored, but the axis keeps the (0, 0, 1) left by mode 2. The three modifiers
// afterwards change no coordinate, as if no component were selected.
TEST(AxisModes, UnknownModeIsStoredAndFreezesPositions) {
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 8);
  mesh.setAxis(2);
  mesh.setAxis(9);
  EXPECT_EQ(mesh.axisMode, 9);
  EXPECT_EQ(mesh.axis.x, 0.0f);
  EXPECT_EQ(mesh.axis.z, 1.0f);
  const auto before = mesh.positions;
  mesh.spherify(2, 2, 2);
  mesh.offsetVertex(3, Vector3(1, 1, 1));
  mesh.angularSinePush(3, 15);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(mesh.positions[i].x, before[i].x);
    EXPECT_EQ(mesh.positions[i].y, before[i].y);
    EXPECT_EQ(mesh.positions[i].z, before[i].z);
  }
}

// --- angleToAxis ---

struct AngleCase {
  Vector3 v, reference;
  double degrees;
};

// gtest uses this overload to print a case in failure messages instead of raw bytes.
void PrintTo(const AngleCase& c, std::ostream* out) {
  *out << c.v.x << " " << c.v.y << " " << c.v.z << " to " << c.reference.x << " " << c.reference.y << " "
       << c.reference.z;
}

class AngleToAxis : public testing::TestWithParam<AngleCase> {};

TEST_P(AngleToAxis, GivesTheAngleInDegrees) {
  const AngleCase c = GetParam();
  EXPECT_NEAR(Mesh::angleToAxis(c.v, c.reference), c.degrees, 1e-4);
}

// For (1, 0, 0) against (1, 1, 1) the cosine is 1 / sqrt(3), and acos gives 54.7356 degrees.
INSTANTIATE_TEST_SUITE_P(Vectors, AngleToAxis,
                         testing::Values(AngleCase{{1, 0, 0}, {1, 1, 1}, 54.7356103},
                                         AngleCase{{0, 1, 0}, {0, 1, 0}, 0.0}, AngleCase{{0, 0, 3}, {1, 0, 0}, 90.0},
                                         AngleCase{{-2, 0, 0}, {5, 0, 0}, 180.0}, AngleCase{{1, 1, 0}, {0, 4, 0}, 45.0},
                                         // The reference need not be unit length.
                                         AngleCase{{-1, -1, -1}, {1, 1, 1}, 180.0},
                                         // A zero vector has no direction: 0, not NaN.
                                         AngleCase{{0, 0, 0}, {1, 1, 1}, 0.0}),
                         testsupport::PrintedName());

// The dot product of a normalized vector with itself can round slightly above 1, where acos alone
// would return NaN.
TEST(AngleToAxis, StaysDefinedWhenRoundingPushesTheCosinePastOne) {
  // Every direction of a sphere, against the diagonal: never NaN, always 0..180.
  Mesh mesh;
  // The 610 vertices of the 10-segment box give many directions, and none is zero because the
  // origin is not on the surface.
  mesh.buildBox(5, 5, 5, 10);
  for (const Vector3& p : mesh.positions) {
    Vector3 direction = p;
    direction.normalize();
    const float parallel = Mesh::angleToAxis(direction, direction);
    EXPECT_FALSE(std::isnan(parallel));
    // A slack of 0.05 degrees allows for the float error near a cosine of 1, where the angle is
    // most sensitive.
    EXPECT_NEAR(parallel, 0.0, 0.05);
    const float angle = Mesh::angleToAxis(direction, Vector3(1, 1, 1));
    EXPECT_GE(angle, 0.0f);
    EXPECT_LE(angle, 180.0f);
  }
}

// --- spherify ---

struct SpherifyCase {
  float fx, fy, fz;
};

void PrintTo(const SpherifyCase& c, std::ostream* out) { *out << c.fx << " x " << c.fy << " x " << c.fz; }

class Spherify : public testing::TestWithParam<SpherifyCase> {};

// With all three components selected, dividing each coordinate by its factor must give a point at
// CUBE_RADIUS. The target is the sphere through vertex 0, a corner, stretched per axis.
TEST_P(Spherify, MovesEveryVertexOntoTheScaledSphereOfVertexZero) {
  const SpherifyCase c = GetParam();
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 8);
  mesh.setAxis(6);
  mesh.spherify(c.fx, c.fy, c.fz);
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    const Vector3 p = mesh.position(i);
    // Undo the per-axis factors: the result lies on the sphere of vertex 0.
    const double x = p.x / c.fx, y = p.y / c.fy, z = p.z / c.fz;
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), CUBE_RADIUS, 1e-5) << "vertex " << i;
  }
  // Vertex 0 already lies at that radius, so it only picks up the factors: x = -2.5 * fx and z =
  // 2.5 * fz.
  EXPECT_NEAR(mesh.position(0).x, -2.5 * c.fx, 1e-6);
  EXPECT_NEAR(mesh.position(0).z, 2.5 * c.fz, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Factors, Spherify,
                         testing::Values(SpherifyCase{1, 1, 1}, SpherifyCase{2, 2, 2}, SpherifyCase{1, 1, 0.5f}),
                         testsupport::PrintedName());

// Factor 2 doubles the radius to about 8.660254 for every vertex.
TEST(Spherify, RadiiOfTheSphereAndTheDoubleSphere) {
  for (float factor : {1.0f, 2.0f}) {
    Mesh mesh;
    mesh.buildBox(5, 5, 5, 8);
    mesh.setAxis(6);
    mesh.spherify(factor, factor, factor);
    for (const Vector3& p : mesh.positions) EXPECT_NEAR(p.length(), factor * 4.330127, 1e-5);
  }
}

// Mode 4 selects x and z, so y must be bit-identical for every vertex of this flat box, while at
// least one x must move.
TEST(Spherify, ChangesOnlyTheSelectedComponents) {
  Mesh mesh;
  mesh.buildBox(5, 1, 5, 10);
  const Mesh before = mesh;
  mesh.setAxis(4);
  mesh.spherify(1, 1, 1);
  int moved = 0;
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    EXPECT_EQ(mesh.position(i).y, before.position(i).y);
    if (mesh.position(i).x != before.position(i).x) ++moved;
  }
  EXPECT_GT(moved, 0);
}

// --- angle-driven deformers, on vertices whose angle to the axis is known ---

struct DeformCase {
  std::string name;
  std::function<void(Mesh&)> deform;
  Vector3 vertex;    // a vertex of the 5 x 5 x 5 box, 8 segments
  Vector3 expected;  // where it ends up, axis (0, 1, 0), all components selected
};

class AngularDeformers : public testing::TestWithParam<DeformCase> {};

TEST_P(AngularDeformers, AmountDependsOnTheAngleToTheAxis) {
  const DeformCase& c = GetParam();
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 8);
  // setAxis(6) selects every component. Overwriting the axis afterwards makes angles count from +y
  // without changing that selection, as the expected results of the cases below show.
  mesh.setAxis(6);
  mesh.axis = Vector3(0, 1, 0);
  // With 8 segments the grid step is 0.625, so 0 is a grid point and these vertices exist exactly.
  // The assertion stops the test before an index of -1 is used.
  const int i = findVertex(mesh, c.vertex.x, c.vertex.y, c.vertex.z);
  ASSERT_GE(i, 0);
  c.deform(mesh);
  EXPECT_NEAR(mesh.position(i).x, c.expected.x, 1e-5);
  EXPECT_NEAR(mesh.position(i).y, c.expected.y, 1e-5);
  EXPECT_NEAR(mesh.position(i).z, c.expected.z, 1e-5);
}

// Worked examples: (2.5, 0, 0) lies at 90 degrees, and sin 90 = 1 adds 1 to all three components,
// giving (3.5, 1, 1). (0, -2.5, 0) lies at 180 degrees, which at half frequency is sin 90 = 1, so
// amplitude 2 gives (2, -0.5, 2). For the inward push, 90 + 180 = 270 degrees gives sin = -1,
// moving z from -2.5 to -1.5. At triple frequency, 270 degrees gives tan(-1) = -1.5574077, times
// 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, AngularDeformers,
    testing::Values(
        // The same amount added to every selected component: amplitude * sin(angle * frequency).
        DeformCase{"SineOffsetAt90", [](Mesh& m) { m.angularSineOffset(1, 1); }, {2.5f, 0, 0}, {3.5f, 1, 1}},
        DeformCase{"SineOffsetAt0", [](Mesh& m) { m.angularSineOffset(1, 1); }, {0, 2.5f, 0}, {0, 2.5f, 0}},
        DeformCase{"SineOffsetAt180HalfFrequency",
                   [](Mesh& m) { m.angularSineOffset(2, 0.5f); },
                   {0, -2.5f, 0},
                   {2, -0.5f, 2}},
        // Along the vertex's own direction: amplitude * sin(angle + phase).
        DeformCase{"SinePushAt90", [](Mesh& m) { m.angularSinePush(2, 0); }, {2.5f, 0, 0}, {4.5f, 0, 0}},
        DeformCase{"SinePushAt0", [](Mesh& m) { m.angularSinePush(2, 0); }, {0, 2.5f, 0}, {0, 2.5f, 0}},
        DeformCase{"SinePushPhase", [](Mesh& m) { m.angularSinePush(2, 90); }, {0, 2.5f, 0}, {0, 4.5f, 0}},
        DeformCase{"SinePushInward", [](Mesh& m) { m.angularSinePush(1, 180); }, {0, 0, -2.5f}, {0, 0, -1.5f}},
        // amplitude * tan(sin(angle * frequency)); tan(1) = 1.5574077.
        DeformCase{"TanPushAt90", [](Mesh& m) { m.angularTanPush(1, 1); }, {2.5f, 0, 0}, {4.0574077f, 0, 0}},
        DeformCase{"TanPushAt0", [](Mesh& m) { m.angularTanPush(3, 1); }, {0, 2.5f, 0}, {0, 2.5f, 0}},
        DeformCase{"TanPushTripleFrequency",
                   [](Mesh& m) { m.angularTanPush(2, 3); },
                   {0, 0, 2.5f},
                   {0, 0, 2.5f - 2 * 1.5574077f}}),
    [](const testing::TestParamInfo<DeformCase>& param) { return param.param.name; });

// Mode 1 sets the axis to y and selects only y. The side vertex lies at 90 degrees, so with phase
// 90 its push is 2 * sin 180 = 0. The top vertex lies at 0 degrees, so sin 90 = 1 and it moves
// from 2.5 to 4.5.
TEST(AngularDeformers, PushesChangeOnlyTheSelectedComponents) {
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 8);
  mesh.setAxis(1);  // axis y, only y changes
  const int side = findVertex(mesh, 2.5f, 0, 0);
  const int top = findVertex(mesh, 0, 2.5f, 0);
  mesh.angularSinePush(2, 90);
  // The side vertex has no y component to move along; the top one moves up.
  EXPECT_EQ(mesh.position(side).x, 2.5f);
  EXPECT_NEAR(mesh.position(top).y, 4.5, 1e-5);
}

// --- pushFace and extrudeFace ---

class FaceEdits : public testing::Test {
 protected:
  // Every test here starts from normals already computed, because a mesh without face normals is
  // left untouched by pushFace and extrudeFace.
  void SetUp() override {
    mesh.buildBox(5, 5, 5, 8);
    mesh.computeNormals();
  }
  Mesh mesh;
};

TEST_F(FaceEdits, PushMovesTheFourVerticesAlongTheFaceNormal) {
  const Mesh before = mesh;
  // The four corners of face 0 move from z = 2.5 to 4.5. Every vertex not used by face 0 keeps its
  // z, and no vertex changes x.
  mesh.pushFace(0, 2);  // face 0 lies on the +z side
  std::set<std::uint32_t> moved(mesh.faces[0].index, mesh.faces[0].index + 4);
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    const float expectedZ = moved.count(static_cast<std::uint32_t>(i)) ? 4.5f : before.position(i).z;
    EXPECT_EQ(mesh.position(i).z, expectedZ) << "vertex " << i;
    EXPECT_EQ(mesh.position(i).x, before.position(i).x);
  }
  EXPECT_EQ(mesh.vertexCount(), before.vertexCount());
  EXPECT_EQ(mesh.faceCount(), before.faceCount());
}

// The cases are: an index one past the end, -1, a mesh without face normals, and an empty mesh.
// Neither call may add vertices or faces, or move any position.
TEST_F(FaceEdits, OutOfRangeOrUnnormalizedFacesAreIgnored) {
  Mesh withoutNormals;
  withoutNormals.buildBox(5, 5, 5, 8);
  Mesh empty;
  struct Case {
    Mesh* target;
    int face;
  } cases[] = {{&mesh, mesh.faceCount()}, {&mesh, -1}, {&withoutNormals, 0}, {&empty, 0}};
  for (const Case& c : cases) {
    const Mesh before = *c.target;
    c.target->pushFace(c.face, 3);
    c.target->extrudeFace(c.face, 3);
    EXPECT_EQ(c.target->vertexCount(), before.vertexCount()) << "face " << c.face;
    EXPECT_EQ(c.target->faceCount(), before.faceCount()) << "face " << c.face;
    EXPECT_EQ(distinctPositions(*c.target), distinctPositions(before)) << "face " << c.face;
  }
}

// With distance 0 the four new vertices repeat the face corners, so the set of positions stays the
// same. The normal arrays still grow with the vertices and faces.
TEST_F(FaceEdits, ExtrudeByZeroAddsFourVerticesAndFacesWithoutChangingTheShape) {
  const Mesh before = mesh;
  const Quad face = mesh.faces[10];
  mesh.extrudeFace(10, 0);
  ASSERT_EQ(mesh.vertexCount(), before.vertexCount() + 4);
  ASSERT_EQ(mesh.faceCount(), before.faceCount() + 4);
  EXPECT_EQ(mesh.vertexNormals.size(), mesh.positions.size());
  EXPECT_EQ(mesh.faceNormals.size(), mesh.faces.size());
  EXPECT_EQ(distinctPositions(mesh), distinctPositions(before));
  // The new vertices are appended in the face's corner order: vertex count + k copies corner k.
  for (int k = 0; k < 4; ++k) {
    const Vector3 added = mesh.position(before.vertexCount() + k);
    const Vector3 original = before.position(static_cast<int>(face.index[k]));
    EXPECT_EQ(added.x, original.x);
    EXPECT_EQ(added.y, original.y);
    EXPECT_EQ(added.z, original.z);
  }
}

// The face keeps its slot but becomes the cap on the new vertices m to m + 3. Four side quads
// follow at the end, built on edges 0-1, 2-3, 1-2 and 3-0, each running from the base edge up to
// the matching cap edge.
TEST_F(FaceEdits, ExtrudeBuildsACapAndFourSides) {
  const Mesh before = mesh;
  const Quad q = mesh.faces[0];  // on the +z side
  const std::uint32_t m = static_cast<std::uint32_t>(mesh.vertexCount());
  mesh.extrudeFace(0, 3);
  const Quad expected[5] = {{{m, m + 1, m + 2, m + 3}},
                            {{q.index[0], q.index[1], m + 1, m}},
                            {{q.index[2], q.index[3], m + 3, m + 2}},
                            {{q.index[1], q.index[2], m + 2, m + 1}},
                            {{q.index[3], q.index[0], m, m + 3}}};
  const std::size_t where[5] = {0, before.faces.size(), before.faces.size() + 1, before.faces.size() + 2,
                                before.faces.size() + 3};
  for (int k = 0; k < 5; ++k) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(mesh.faces[where[k]].index[c], expected[k].index[c]) << "face " << k;
  }
  for (int k = 0; k < 4; ++k) {
    // The cap sits at 2.5 + 3 = 5.5, while the original corners stay at 2.5.
    EXPECT_EQ(mesh.position(static_cast<int>(m) + k).z, 5.5f);
    EXPECT_EQ(mesh.position(static_cast<int>(q.index[k])).z, 2.5f) << "the base stays";
  }
  // After recomputing, the cap faces outward and the sides are upright.
  mesh.computeNormals();
  EXPECT_EQ(mesh.faceNormals[0].z, 1.0f);
  for (std::size_t f = before.faces.size(); f < mesh.faces.size(); ++f) {
    EXPECT_NEAR(mesh.faceNormals[f].z, 0.0, 1e-6);
    EXPECT_NEAR(mesh.faceNormals[f].length(), 1.0, 1e-6);
  }
}

// The last side added by the first extrusion has a zero normal until normals are recomputed.
// Extruding it by 3 therefore moves nothing, and its four new vertices land on existing positions.
TEST_F(FaceEdits, ExtrudingAFreshSideFaceStacksVerticesInPlace) {
  mesh.extrudeFace(0, 3);
  const int sideFace = mesh.faceCount() - 1;  // normal still zero
  const Mesh before = mesh;
  mesh.extrudeFace(sideFace, 3);
  EXPECT_EQ(mesh.vertexCount(), before.vertexCount() + 4);
  EXPECT_EQ(distinctPositions(mesh), distinctPositions(before));
  // The new cap repeats the side wall; the four new sides have zero area and
  // get a zero normal when recomputed, not NaN.
  mesh.computeNormals();
  // The side face's slot now holds the new cap, which lies on the old wall and so gets a proper
  // unit normal.
  EXPECT_NEAR(mesh.faceNormals[sideFace].length(), 1.0, 1e-6);
  for (int f = before.faceCount(); f < mesh.faceCount(); ++f) {
    EXPECT_EQ(mesh.faceNormals[f].x, 0.0f) << "face " << f;
    EXPECT_EQ(mesh.faceNormals[f].y, 0.0f) << "face " << f;
    EXPECT_EQ(mesh.faceNormals[f].z, 0.0f) << "face " << f;
  }
}

// --- center ---

TEST(Center, LeavesABoxAroundTheOriginAlone) {
  // This box is symmetric about the origin, so its bounding-box centre is exactly zero and
  // centring must leave every coordinate bit-identical.
  Mesh mesh;
  mesh.buildBox(10, 3, 10, 8);
  const Mesh before = mesh;
  mesh.center();
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    EXPECT_EQ(mesh.position(i).x, before.position(i).x);
    EXPECT_EQ(mesh.position(i).y, before.position(i).y);
    EXPECT_EQ(mesh.position(i).z, before.position(i).z);
  }
}

TEST(Center, MovesTheBoundingBoxCentreToTheOrigin) {
  Mesh mesh;
  mesh.positions = {{1, 0, 0}, {4, 2, -6}, {0, 1, 1}, {2, -3, 0}};
  mesh.center();
  // Box x 0..4, y -3..2, z -6..1: centre (2, -0.5, -2.5).
  const Vector3 expected[4] = {{-1, 0.5f, 2.5f}, {2, 2.5f, -3.5f}, {-2, 1.5f, 3.5f}, {0, -2.5f, 2.5f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mesh.position(i).x, expected[i].x) << "vertex " << i;
    EXPECT_EQ(mesh.position(i).y, expected[i].y) << "vertex " << i;
    EXPECT_EQ(mesh.position(i).z, expected[i].z) << "vertex " << i;
  }
  // An empty mesh has no bounding box; center must do nothing and add no vertices.
  Mesh empty;
  empty.center();
  EXPECT_EQ(empty.vertexCount(), 0);
}

// --- jitterNormals ---

TEST(JitterNormals, AddsOneDrawnAmountToAllThreeComponents) {
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 5);
  mesh.computeNormals();
  const Mesh before = mesh;
  RandomSource random;
  // Each vertex normal takes one draw r and gets (r % 100) / 100 * 0.25 added to x, y and z alike,
  // so the amount lies between 0 and 99 * 0.0025 = 0.2475.
  mesh.jitterNormals(0.25f, random);

  // A second default-constructed source repeats the same draws, so the expected amount can be
  // recomputed vertex by vertex in the same order.
  RandomSource replay;
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    const double expected = (replay.rand() % 100) * 0.0025;
    const Vector3 now = mesh.normal(i);
    const Vector3 was = before.normal(i);
    EXPECT_NEAR(now.x - was.x, expected, 1e-6) << "vertex " << i;
    EXPECT_NEAR(now.y - was.y, expected, 1e-6) << "vertex " << i;
    EXPECT_NEAR(now.z - was.z, expected, 1e-6) << "vertex " << i;
    EXPECT_GE(now.x - was.x, 0.0f);
    EXPECT_LE(now.x - was.x, 0.2475f + 1e-6f);
  }
  // One draw per normal and no more.
  EXPECT_EQ(random.currentState(), replay.currentState());
  // The first draw of a fresh source is 41: 0.41 * 0.25.
  EXPECT_NEAR(mesh.normal(0).x - before.normal(0).x, 0.1025, 1e-6);
  // Jittering touches only the normals; the positions stay the same.
  for (int i = 0; i < mesh.vertexCount(); ++i) EXPECT_EQ(mesh.position(i).x, before.position(i).x);
}

// Without vertex normals nothing is drawn, so the source still matches a fresh one and no normals
// are created.
TEST(JitterNormals, WithoutNormalsDrawsNothing) {
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 5);
  RandomSource random;
  mesh.jitterNormals(0.25f, random);
  EXPECT_EQ(random.currentState(), RandomSource().currentState());
  EXPECT_TRUE(mesh.vertexNormals.empty());
}

}  // namespace
