// The twelve generated meshes: counts, loading steps, random draws and the
// shapes each recipe promises.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "meshgen/mesh_recipe.h"

namespace {

// Fixture that builds the twelve meshes before the first test of a suite and frees them after the
// last. Every test in the suite reads the same bank, the same draw state and the same loading-step
// record. The parameterized fixtures below derive from it and reuse this setup.
class GeneratedMeshes : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    bank = new MeshBank;
    random = new RandomSource;
    banked = new std::vector<int>;
    // The callback records the bank's size each time buildMeshes reports a loading step, which is
    // how the test below sees where each step fell.
    buildMeshes(*bank, *random, [] { banked->push_back(bank->size()); });
  }
  static void TearDownTestSuite() {
    delete bank;
    delete random;
    delete banked;
  }
  // Static because gtest's suite hooks are static: created in SetUpTestSuite and deleted in
  // TearDownTestSuite.
  static MeshBank* bank;
  static RandomSource* random;
  static std::vector<int>* banked;  // bank size at each loading step
};
MeshBank* GeneratedMeshes::bank = nullptr;
RandomSource* GeneratedMeshes::random = nullptr;
std::vector<int>* GeneratedMeshes::banked = nullptr;

TEST_F(GeneratedMeshes, ElevenLoadingStepsAndNoneAfterMeshTwo) {
  ASSERT_EQ(bank->size(), 12);
  // Twelve meshes give eleven steps. The sizes run 1, 2, then 4, so no step is reported while the
  // bank holds three meshes, that is, right after the mesh at index 2 is added.
  EXPECT_EQ(*banked, (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(GeneratedMeshes, ConsumeExactly431Draws) {
  // 58 + 158 for mesh 0's two face loops, 156 for mesh 6's normals, 59 for
  // mesh 9's extrusions; the face counts below pin down each share.
  RandomSource expected;
  for (int i = 0; i < MESH_RECIPE_DRAWS; ++i) expected.rand();
  EXPECT_EQ(MESH_RECIPE_DRAWS, 431);
  EXPECT_EQ(random->currentState(), expected.currentState());
}

// Builds a second bank from a fresh default source with no loading callback and demands
// bit-for-bit equal positions, so the output depends only on the source state.
TEST_F(GeneratedMeshes, SameSourceStateGivesIdenticalMeshes) {
  MeshBank again;
  RandomSource source;
  buildMeshes(again, source, nullptr);
  ASSERT_EQ(again.size(), 12);
  for (int k = 0; k < 12; ++k) {
    ASSERT_EQ(again[k].vertexCount(), (*bank)[k].vertexCount());
    for (int i = 0; i < again[k].vertexCount(); ++i) {
      ASSERT_EQ(again[k].positions[i].x, (*bank)[k].positions[i].x) << "mesh " << k << " vertex " << i;
      ASSERT_EQ(again[k].positions[i].y, (*bank)[k].positions[i].y) << "mesh " << k << " vertex " << i;
      ASSERT_EQ(again[k].positions[i].z, (*bank)[k].positions[i].z) << "mesh " << k << " vertex " << i;
    }
  }
}

struct MeshCase {
  int index;
  int vertices;
  int faces;
  float textureScale;  // mapTexCoords scale for u and v
};

class GeneratedMeshCounts : public GeneratedMeshes, public testing::WithParamInterface<MeshCase> {};

TEST_P(GeneratedMeshCounts, HaveTheirCountsAndCompleteArrays) {
  const MeshCase c = GetParam();
  const Mesh& mesh = bank->at(c.index);
  EXPECT_EQ(mesh.vertexCount(), c.vertices);
  EXPECT_EQ(mesh.faceCount(), c.faces);
  // The per-vertex normal and texture arrays must match the position count, and the face normals
  // must match the face count.
  EXPECT_EQ(mesh.vertexNormals.size(), mesh.positions.size());
  EXPECT_EQ(mesh.texCoords.size(), mesh.positions.size());
  EXPECT_EQ(mesh.faceNormals.size(), mesh.faces.size());
  for (const Quad& face : mesh.faces) {
    // Every corner of every quad must index an existing vertex.
    for (std::uint32_t v : face.index) ASSERT_LT(v, mesh.positions.size());
  }
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    const Vector3 p = mesh.position(i);
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "vertex " << i;
    const Vector3 n = mesh.normal(i);
    // Texture coordinates are the normal scaled and shifted by 1. With scale 3, a normal x of 0.5
    // gives u = 2.5, and x = -1 gives u = -2.
    EXPECT_NEAR(mesh.texCoords[i].u, c.textureScale * n.x + 1, 1e-6) << "vertex " << i;
    EXPECT_NEAR(mesh.texCoords[i].v, c.textureScale * n.y + 1, 1e-6) << "vertex " << i;
  }
}

// Meshes 2, 3, 4, 5, 7 and 11 have 384 quads, six sides of 8 x 8 as from buildBox(..., 8), and 386
// = 384 + 2 vertices. Mesh 8 has 24 = 6 x 2 x 2 quads. The name generator labels the cases Mesh0
// to Mesh11.
INSTANTIATE_TEST_SUITE_P(AllTwelve, GeneratedMeshCounts,
                         testing::Values(MeshCase{0, 1018, 1016, 3}, MeshCase{1, 610, 600, 3}, MeshCase{2, 386, 384, 3},
                                         MeshCase{3, 386, 384, 3}, MeshCase{4, 386, 384, 3}, MeshCase{5, 386, 384, 3},
                                         MeshCase{6, 156, 150, 3}, MeshCase{7, 386, 384, 3}, MeshCase{8, 26, 24, 3},
                                         MeshCase{9, 846, 836, 2}, MeshCase{10, 610, 600, 2},
                                         MeshCase{11, 386, 384, 2}),
                         [](const testing::TestParamInfo<MeshCase>& param) {
                           return "Mesh" + std::to_string(param.param.index);
                         });

TEST_F(GeneratedMeshes, BlendableMeshesShareOneFaceList) {
  // Scenes blend meshes 3, 4 and 5 vertex by vertex.
  const Mesh& reference = bank->at(2);
  // Mesh 7 is checked against mesh 2 as well. Equal counts and equal corner indices face by face
  // mean vertex i plays the same role in each mesh, which vertex-by-vertex blending relies on.
  for (int k : {3, 4, 5, 7}) {
    const Mesh& mesh = bank->at(k);
    ASSERT_EQ(mesh.vertexCount(), reference.vertexCount()) << "mesh " << k;
    ASSERT_EQ(mesh.faceCount(), reference.faceCount()) << "mesh " << k;
    for (int f = 0; f < mesh.faceCount(); ++f) {
      for (int c = 0; c < 4; ++c) ASSERT_EQ(mesh.faces[f].index[c], reference.faces[f].index[c]) << "mesh " << k;
    }
  }
}

TEST_F(GeneratedMeshes, PlainBoxIsTheFreshBox) {
  Mesh box;
  // Mesh 2 must equal, by exact float comparison, a box built here with the same arguments, so the
  // recipe changes nothing else in it.
  box.buildBox(5, 5, 5, 8);
  const Mesh& mesh = bank->at(2);
  ASSERT_EQ(mesh.vertexCount(), box.vertexCount());
  for (int i = 0; i < box.vertexCount(); ++i) {
    EXPECT_EQ(mesh.position(i).x, box.position(i).x);
    EXPECT_EQ(mesh.position(i).y, box.position(i).y);
    EXPECT_EQ(mesh.position(i).z, box.position(i).z);
  }
}

// Per-axis divisors that undo each mesh's scaling before the distance check.
struct SphereCase {
  int index;
  float fx, fy, fz;
};

class GeneratedSpheres : public GeneratedMeshes, public testing::WithParamInterface<SphereCase> {};

TEST_P(GeneratedSpheres, LieOnTheirSphereOrEllipsoid) {
  const SphereCase c = GetParam();
  // 18.75 = 3 x 2.5², the squared distance from the centre to a corner of a 5 x 5 x 5 box, so the
  // radius is about 4.330.
  const double radius = std::sqrt(18.75);  // corner of the 5 x 5 x 5 box
  const Mesh& mesh = bank->at(c.index);
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    const Vector3 p = mesh.position(i);
    // Mesh 5 has z halved, so dividing by 0.5 restores it. Mesh 7 is doubled on every axis.
    const double x = p.x / c.fx, y = p.y / c.fy, z = p.z / c.fz;
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), radius, 1e-5) << "mesh " << c.index << " vertex " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GeneratedSpheres,
                         testing::Values(SphereCase{5, 1, 1, 0.5f}, SphereCase{6, 1, 1, 1}, SphereCase{7, 2, 2, 2}),
                         [](const testing::TestParamInfo<SphereCase>& param) {
                           return "Mesh" + std::to_string(param.param.index);
                         });

// Each normal must be the vertex's unit direction plus one shift s added to x, y and z alike, with
// 0 ≤ s ≤ 0.2475. For example, direction (1, 0, 0) with s = 0.1 gives (1.1, 0.1, 0.1). More than
// half of mesh 6's 156 vertices, matching its 156 normal draws, must carry a nonzero shift.
TEST_F(GeneratedMeshes, CoarseSphereHasJitteredNormals) {
  const Mesh& mesh = bank->at(6);
  int jittered = 0;
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    Vector3 direction = mesh.position(i);
    direction.normalize();
    const Vector3 n = mesh.normal(i);
    const double shift = n.x - direction.x;
    EXPECT_GE(shift, -1e-6);
    EXPECT_LE(shift, 0.2475 + 1e-6);
    EXPECT_NEAR(n.y - direction.y, shift, 1e-6);
    EXPECT_NEAR(n.z - direction.z, shift, 1e-6);
    if (shift > 1e-6) ++jittered;
  }
  EXPECT_GT(jittered, mesh.vertexCount() / 2);
}

TEST_F(GeneratedMeshes, ExtrusionsStandOutOfTheSpikyMeshes) {
  // Mesh 0: a sphere of radius 2 * sqrt(18.75), faces pulled out and extruded
  // by 4; mesh 9: extrusions by 10 from a bumped box.
  struct Case {
    int index;
    double minimumReach;
  } cases[] = {{0, 2 * std::sqrt(18.75) + 6}, {9, 12}};
  for (const Case& c : cases) {
    const Mesh& mesh = bank->at(c.index);
    double farthest = 0;
    for (const Vector3& p : mesh.positions) farthest = std::max(farthest, p.length());
    EXPECT_GT(farthest, c.minimumReach) << "mesh " << c.index;
  }
}

TEST_F(GeneratedMeshes, CentredMeshesHaveASymmetricBoundingBox) {
  for (int k : {1, 10}) {
    const Mesh& mesh = bank->at(k);
    // Starting both corners at vertex 0 keeps the extremes within the mesh's own range. low + high
    // = 0 on an axis means the mesh spans, say, -3 to 3.
    Vector3 low = mesh.position(0), high = mesh.position(0);
    for (const Vector3& p : mesh.positions) {
      low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    EXPECT_NEAR(low.x + high.x, 0.0, 1e-5) << "mesh " << k;
    EXPECT_NEAR(low.y + high.y, 0.0, 1e-5) << "mesh " << k;
    EXPECT_NEAR(low.z + high.z, 0.0, 1e-5) << "mesh " << k;
  }
}

TEST_F(GeneratedMeshes, BarIsTwoByTwoByTen) {
  const Mesh& mesh = bank->at(8);
  for (const Vector3& p : mesh.positions) {
    EXPECT_LE(std::fabs(p.x), 1.0f);
    EXPECT_LE(std::fabs(p.y), 1.0f);
    EXPECT_LE(std::fabs(p.z), 5.0f);
  }
  // Vertex 6 must sit exactly on the end face at z = -5, not merely within the bound.
  EXPECT_EQ(mesh.position(6).z, -5.0f);
}

}  // namespace
