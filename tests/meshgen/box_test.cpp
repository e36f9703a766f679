// The welded box: counts that depend on the rounding rules, corner and grid
// order, outward normals and texture coordinates of a fresh box.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "meshgen/mesh.h"

namespace {

struct BoxCase {
  float sizeX, sizeY, sizeZ;
  int segments;
  int vertices;
  int faces;
};

class BoxCounts : public testing::TestWithParam<BoxCase> {};

// The weld merges only identical coordinates; the counts show that the grid
// parameters and the interpolation are rounded exactly as the shapes need
// (610 rather than 602 and 156 rather than 152: some vertices of the top
// edges come out one bit apart on neighbouring sides).
TEST_P(BoxCounts, WeldLeavesExactlyTheExpectedVerticesAndFaces) {
  const BoxCase c = GetParam();
  Mesh mesh;
  mesh.buildBox(c.sizeX, c.sizeY, c.sizeZ, c.segments);
  EXPECT_EQ(mesh.vertexCount(), c.vertices);
  EXPECT_EQ(mesh.faceCount(), c.faces);
  EXPECT_EQ(mesh.segments, c.segments);

  // No two survivors share coordinates, every index is valid and every vertex is used.
  std::set<std::tuple<float, float, float>> distinct;
  for (const Vector3& p : mesh.positions) distinct.insert({p.x, p.y, p.z});
  EXPECT_EQ(static_cast<int>(distinct.size()), mesh.vertexCount());
  std::vector<int> uses(mesh.positions.size(), 0);
  for (const Quad& face : mesh.faces) {
    for (std::uint32_t v : face.index) {
      ASSERT_LT(v, mesh.positions.size());
      ++uses[v];
    }
  }
  for (std::size_t v = 0; v < uses.size(); ++v) EXPECT_GT(uses[v], 0) << "vertex " << v;
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoxCounts,
                         testing::Values(BoxCase{5, 5, 5, 8, 386, 384}, BoxCase{5, 5, 5, 10, 610, 600},
                                         BoxCase{5, 1, 5, 10, 610, 600}, BoxCase{5, 5, 5, 5, 156, 150},
                                         BoxCase{2, 2, 10, 2, 26, 24}, BoxCase{10, 3, 10, 8, 386, 384},
                                         BoxCase{1, 1, 1, 1, 8, 6}),
                         [](const testing::TestParamInfo<BoxCase>& param) {
                           const BoxCase& c = param.param;
                           auto whole = [](float v) { return std::to_string(static_cast<int>(v)); };
                           return whole(c.sizeX) + "x" + whole(c.sizeY) + "x" + whole(c.sizeZ) + "by" +
                                  std::to_string(c.segments);
                         });

TEST(BoxLayout, CornersComeFirstInTableOrder) {
  Mesh mesh;
  mesh.buildBox(2, 4, 6, 3);
  const Vector3 expected[8] = {{-1, -2, 3},  {1, -2, 3},  {1, 2, 3},  {-1, 2, 3},
                               {-1, -2, -3}, {1, -2, -3}, {1, 2, -3}, {-1, 2, -3}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(mesh.position(i).x, expected[i].x) << "corner " << i;
    EXPECT_EQ(mesh.position(i).y, expected[i].y) << "corner " << i;
    EXPECT_EQ(mesh.position(i).z, expected[i].z) << "corner " << i;
  }
}

TEST(BoxLayout, SurvivorsKeepGenerationOrder) {
  // The +z side comes first, i-major from corner 0: its first grid point is
  // corner 0 itself (welded), the next one is one step towards corner 1, then
  // one more step; the first point of the second row is one step towards corner 3.
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 8);
  EXPECT_EQ(mesh.position(8).x, -1.875f);
  EXPECT_EQ(mesh.position(8).y, -2.5f);
  EXPECT_EQ(mesh.position(9).x, -1.25f);
  // Row 0 holds corner 0, seven new points and corner 1: the next new vertex
  // starts row 1 at (-2.5, -1.875, 2.5).
  EXPECT_EQ(mesh.position(15).x, -2.5f);
  EXPECT_EQ(mesh.position(15).y, -1.875f);
  EXPECT_EQ(mesh.position(15).z, 2.5f);
  // The first face of the +z side uses corner 0, the first two grid points and corner-side row 1.
  const Quad first = mesh.faces[0];
  EXPECT_EQ(first.index[0], 0u);
  EXPECT_EQ(first.index[1], 8u);
  EXPECT_EQ(first.index[2], 16u);
  EXPECT_EQ(first.index[3], 15u);
}

TEST(BoxLayout, RebuildingReplacesTheBoxButKeepsTheAxis) {
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 8);
  mesh.computeNormals();
  mesh.mapTexCoords(3, 3);
  mesh.setAxis(4);
  mesh.buildBox(2, 2, 10, 2);
  EXPECT_EQ(mesh.vertexCount(), 26);
  EXPECT_EQ(mesh.faceCount(), 24);
  EXPECT_TRUE(mesh.vertexNormals.empty());
  EXPECT_TRUE(mesh.faceNormals.empty());
  EXPECT_TRUE(mesh.texCoords.empty());
  EXPECT_EQ(mesh.axisMode, 4);
  EXPECT_EQ(mesh.axis.x, 1.0f);
  EXPECT_EQ(mesh.axis.y, 0.0f);
  EXPECT_EQ(mesh.axis.z, 1.0f);
}

class FreshBox : public testing::Test {
 protected:
  void SetUp() override {
    mesh.buildBox(5, 3, 7, 4);
    mesh.computeNormals();
  }
  Mesh mesh;
};

TEST_F(FreshBox, EveryFaceNormalIsAnOutwardUnitAxis) {
  ASSERT_EQ(mesh.faceNormals.size(), mesh.faces.size());
  int perAxis[6] = {0, 0, 0, 0, 0, 0};  // +x, -x, +y, -y, +z, -z
  for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
    const Vector3 n = mesh.faceNormals[f];
    EXPECT_FLOAT_EQ(static_cast<float>(n.length()), 1.0f) << "face " << f;
    const float components[3] = {n.x, n.y, n.z};
    int axis = -1;
    for (int k = 0; k < 3; ++k) {
      if (std::fabs(components[k]) == 1.0f) axis = k;
    }
    ASSERT_GE(axis, 0) << "face " << f << " normal is not an axis";
    // Outward: the face's centre lies on the side the normal points to.
    double centre = 0;
    for (std::uint32_t v : mesh.faces[f].index) {
      const Vector3 p = mesh.positions[v];
      const float coordinates[3] = {p.x, p.y, p.z};
      centre += coordinates[axis] / 4.0;
    }
    EXPECT_GT(centre * components[axis], 0.0) << "face " << f << " points inward";
    ++perAxis[2 * axis + (components[axis] < 0 ? 1 : 0)];
  }
  for (int k = 0; k < 6; ++k) EXPECT_EQ(perAxis[k], 16) << "direction " << k;
}

TEST_F(FreshBox, VertexNormalsPointAwayFromTheOrigin) {
  Mesh cube;
  cube.buildBox(5, 5, 5, 8);
  cube.computeNormals();
  ASSERT_EQ(cube.vertexNormals.size(), cube.positions.size());
  const float third = static_cast<float>(1.0 / std::sqrt(3.0));
  EXPECT_FLOAT_EQ(cube.normal(0).x, -third);
  EXPECT_FLOAT_EQ(cube.normal(0).y, -third);
  EXPECT_FLOAT_EQ(cube.normal(0).z, third);
  for (int i = 0; i < cube.vertexCount(); ++i) {
    const Vector3 n = cube.normal(i);
    const Vector3 p = cube.position(i);
    EXPECT_NEAR(n.length(), 1.0, 1e-6);
    EXPECT_NEAR(n.dot(p), p.length(), 1e-5);
  }
}

TEST_F(FreshBox, RecomputingOverwritesInsteadOfAppending) {
  mesh.computeNormals();
  EXPECT_EQ(mesh.faceNormals.size(), mesh.faces.size());
  EXPECT_EQ(mesh.vertexNormals.size(), mesh.positions.size());
}

TEST(TextureMapping, CoordinatesComeFromTheVertexNormals) {
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 8);
  mesh.computeNormals();
  mesh.mapTexCoords(3, 3);
  ASSERT_EQ(mesh.texCoords.size(), mesh.positions.size());
  const float expected = static_cast<float>(1.0 - std::sqrt(3.0));  // about -0.732
  EXPECT_NEAR(mesh.texCoords[0].u, expected, 1e-6);
  EXPECT_NEAR(mesh.texCoords[0].v, expected, 1e-6);
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    EXPECT_NEAR(mesh.texCoords[i].u, 3 * mesh.normal(i).x + 1, 1e-6) << "vertex " << i;
    EXPECT_NEAR(mesh.texCoords[i].v, 3 * mesh.normal(i).y + 1, 1e-6) << "vertex " << i;
  }
}

TEST(TextureMapping, EachCallAppendsOneEntryPerVertex) {
  Mesh mesh;
  mesh.buildBox(2, 2, 10, 2);
  mesh.computeNormals();
  mesh.mapTexCoords(2, 2);
  mesh.mapTexCoords(2, 2);
  EXPECT_EQ(mesh.texCoords.size(), 2 * mesh.positions.size());
  // The second half is never written: no face index reaches it.
  EXPECT_EQ(mesh.texCoords.back().u, 0.0f);
  EXPECT_EQ(mesh.texCoords.back().v, 0.0f);
}

TEST(TextureMapping, VerticesNoFaceUsesKeepZero) {
  Mesh mesh;
  mesh.buildBox(2, 2, 2, 1);
  mesh.computeNormals();
  mesh.positions.push_back(Vector3(9, 9, 9));
  mesh.vertexNormals.push_back(Vector3(1, 0, 0));
  mesh.mapTexCoords(3, 3);
  ASSERT_EQ(mesh.texCoords.size(), 9u);
  EXPECT_EQ(mesh.texCoords[8].u, 0.0f);
  EXPECT_EQ(mesh.texCoords[8].v, 0.0f);
}

TEST(MeshAccess, OutOfRangeReadsGiveZero) {
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 8);
  EXPECT_EQ(mesh.normal(0).x, 0.0f) << "no normals before computeNormals";
  mesh.computeNormals();
  const int indices[] = {mesh.vertexCount(), mesh.vertexCount() + 100, -1};
  for (int i : indices) {
    for (const Vector3& v : {mesh.position(i), mesh.normal(i)}) {
      EXPECT_EQ(v.x, 0.0f) << "index " << i;
      EXPECT_EQ(v.y, 0.0f) << "index " << i;
      EXPECT_EQ(v.z, 0.0f) << "index " << i;
    }
  }
  const int last = mesh.vertexCount() - 1;
  EXPECT_EQ(mesh.position(last).z, mesh.positions.back().z);
  EXPECT_EQ(mesh.normal(last).z, mesh.vertexNormals.back().z);
}

TEST(MeshAccess, CopiesAreDeep) {
  Mesh original;
  original.buildBox(5, 5, 5, 8);
  Mesh copy = original;
  copy.positions[0].x = 100;
  copy.faces[0].index[0] = 7;
  EXPECT_EQ(original.position(0).x, -2.5f);
  EXPECT_EQ(original.faces[0].index[0], 0u);
}

}  // namespace
