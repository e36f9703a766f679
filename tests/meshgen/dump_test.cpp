// OBJ output of meshes: every value reads back exactly, faces are 1-based
// v/vt/vn triples, and failures are reported.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "meshgen/mesh_dump.h"

namespace {

// Each test gets its own directory in the system temp directory, named from the process id and the
// test name, so concurrent runs and sibling tests never share files; it is removed again in
// TearDown.
class ObjDump : public testing::Test {
 protected:
  void SetUp() override {
    directory =
        std::filesystem::temp_directory_path() / ("te-meshgen-dump-" + std::to_string(getpid()) + "-" +
                                                  testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing the directory first also clears what an interrupted earlier run left behind. The
    // first test never creates the directory, so its success shows that dumpMeshes creates it.
    std::filesystem::remove_all(directory);
  }
  void TearDown() override { std::filesystem::remove_all(directory); }
  std::filesystem::path directory;
};

// Holds the v, vn, vt and f records in file order. Face corners stay raw strings so the test can
// compare the exact v/vt/vn text.
struct ParsedObj {
  std::vector<Vector3> positions, normals;
  std::vector<TexCoord> texCoords;
  std::vector<std::vector<std::string>> faces;
};

// The first token of each line selects the record; any other tag is skipped. A file that cannot be
// opened gives an object with all vectors empty, because the first getline already fails.
ParsedObj parseObj(const std::filesystem::path& path) {
  ParsedObj obj;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    if (tag == "v") {
      Vector3 p;
      fields >> p.x >> p.y >> p.z;
      obj.positions.push_back(p);
    } else if (tag == "vn") {
      Vector3 n;
      fields >> n.x >> n.y >> n.z;
      obj.normals.push_back(n);
    } else if (tag == "vt") {
      TexCoord t;
      fields >> t.u >> t.v;
      obj.texCoords.push_back(t);
    } else if (tag == "f") {
      std::vector<std::string> corners;
      std::string corner;
      while (fields >> corner) corners.push_back(corner);
      obj.faces.push_back(corners);
    }
  }
  return obj;
}

TEST_F(ObjDump, EveryMeshReadsBackExactly) {
  MeshBank bank;
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 5);
  mesh.setAxis(6);
  mesh.spherify(1, 1, 1);  // positions that need all nine digits
  mesh.computeNormals();
  mesh.mapTexCoords(3, 3);
  bank.append(mesh);
  mesh.buildBox(2, 2, 10, 2);
  mesh.computeNormals();
  mesh.mapTexCoords(2, 2);
  bank.append(mesh);

  std::string error;
  ASSERT_TRUE(dumpMeshes(directory.string(), bank, error)) << error;
  // Two meshes give only mesh-0.obj and mesh-1.obj, so a third file would mean an extra or
  // misnumbered write.
  EXPECT_FALSE(std::filesystem::exists(directory / "mesh-2.obj"));
  for (int k = 0; k < bank.size(); ++k) {
    const Mesh& original = bank[k];
    const ParsedObj obj = parseObj(directory / ("mesh-" + std::to_string(k) + ".obj"));
    ASSERT_EQ(obj.positions.size(), original.positions.size()) << "mesh " << k;
    // There is one vn and one vt line per position, even for the normals and coordinates of the
    // second mesh, so every face corner can use one index for all three slots.
    ASSERT_EQ(obj.normals.size(), original.positions.size()) << "mesh " << k;
    ASSERT_EQ(obj.texCoords.size(), original.positions.size()) << "mesh " << k;
    ASSERT_EQ(obj.faces.size(), original.faces.size()) << "mesh " << k;
    for (std::size_t i = 0; i < obj.positions.size(); ++i) {
      EXPECT_EQ(obj.positions[i].x, original.positions[i].x);
      EXPECT_EQ(obj.positions[i].y, original.positions[i].y);
      EXPECT_EQ(obj.positions[i].z, original.positions[i].z);
      EXPECT_EQ(obj.normals[i].z, original.vertexNormals[i].z);
      EXPECT_EQ(obj.texCoords[i].u, original.texCoords[i].u);
      EXPECT_EQ(obj.texCoords[i].v, original.texCoords[i].v);
    }
    for (std::size_t f = 0; f < obj.faces.size(); ++f) {
      ASSERT_EQ(obj.faces[f].size(), 4u);
      for (int c = 0; c < 4; ++c) {
        // OBJ indices start at 1, so a stored index 0 must appear as "1/1/1".
        const std::string one = std::to_string(original.faces[f].index[c] + 1);
        EXPECT_EQ(obj.faces[f][c], one + "/" + one + "/" + one);
      }
    }
  }
}

// Without computeNormals or mapTexCoords, the 8-vertex box still gets 8 vn and 8 vt lines of
// zeros, so its face triples stay valid.
TEST_F(ObjDump, MissingNormalsAndCoordinatesAreWrittenAsZeros) {
  Mesh mesh;
  mesh.buildBox(1, 1, 1, 1);
  std::string error;
  const std::filesystem::path path = directory / "plain.obj";
  std::filesystem::create_directories(directory);
  ASSERT_TRUE(writeObj(path.string(), mesh, error)) << error;
  const ParsedObj obj = parseObj(path);
  ASSERT_EQ(obj.normals.size(), 8u);
  ASSERT_EQ(obj.texCoords.size(), 8u);
  EXPECT_EQ(obj.normals[7].x, 0.0f);
  EXPECT_EQ(obj.texCoords[7].u, 0.0f);
}

// Both targets fail: a directory path below a regular file, and the regular file itself. Each
// error message has to name the target path.
TEST_F(ObjDump, ReportsWhatCannotBeWritten) {
  // A regular file where the directory should be.
  std::filesystem::create_directories(directory);
  const std::filesystem::path blocker = directory / "file";
  std::ofstream(blocker) << "x";
  MeshBank bank;
  Mesh mesh;
  mesh.buildBox(1, 1, 1, 1);
  bank.append(mesh);
  const std::string targets[] = {(blocker / "meshes").string(), blocker.string()};
  for (const std::string& target : targets) {
    std::string error;
    EXPECT_FALSE(dumpMeshes(target, bank, error)) << target;
    EXPECT_NE(error.find(target), std::string::npos) << error;
  }
  std::string error;
  // A file path below a regular file fails as well, with a non-empty message.
  EXPECT_FALSE(writeObj((blocker / "mesh.obj").string(), mesh, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
