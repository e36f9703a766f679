// The content built one loading step at a time (as a loop that returns to the
// system between steps builds it) against the recipes run straight through,
// and the digest that lets two builds of the show compare their content.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gl_test_context.h"
#include "meshgen/mesh_recipe.h"
#include "sequencer/show_assets.h"
#include "texgen/texture_recipe.h"

namespace {

bool sameMesh(const Mesh& a, const Mesh& b) {
  auto same = [](const auto& x, const auto& y) {
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) == 0;
  };
  return same(a.positions, b.positions) && same(a.vertexNormals, b.vertexNormals) &&
         same(a.faceNormals, b.faceNormals) && same(a.faces, b.faces) && same(a.texCoords, b.texCoords);
}

TEST(ShowAssetBuilder, TwentyStepsBuildWhatTheRecipesBuildAtOnce) {
  REQUIRE_GL();
  // The recipes straight through, pixels kept before upload.
  MeshBank recipeMeshes;
  RandomSource recipeRandom;
  buildMeshes(recipeMeshes, recipeRandom, nullptr);
  std::vector<std::vector<std::uint8_t>> painted;
  paintTextures(recipeRandom, [&](int, TextureCanvas& canvas) { painted.push_back(canvas.pixels()); });
  ContentDigest expected;
  for (int k = 0; k < recipeMeshes.size(); ++k) expected.addMesh(recipeMeshes[k]);
  for (const auto& pixels : painted) expected.addTexture(pixels);

  MeshBank meshes;
  TextureBank textures;
  RandomSource random;
  ShowAssetBuilder builder(meshes, textures, random);
  // After each step: meshes and textures so far (mesh 2 comes with mesh 3).
  const int meshesAfter[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
  for (int step = 0; step < ShowAssetBuilder::STEP_COUNT; ++step) {
    SCOPED_TRACE(::testing::Message() << "step " << step + 1);
    ASSERT_FALSE(builder.done());
    ASSERT_TRUE(builder.buildNextStep());
    EXPECT_EQ(meshes.size(), meshesAfter[step]);
    EXPECT_EQ(static_cast<int>(textures.size()), step < 11 ? 0 : step - 10);
  }
  EXPECT_TRUE(builder.done());
  EXPECT_FALSE(builder.buildNextStep()) << "a step after the last";
  EXPECT_EQ(meshes.size(), 12);
  EXPECT_EQ(textures.size(), 9u);
  for (int k = 0; k < 12; ++k) EXPECT_TRUE(sameMesh(meshes[k], recipeMeshes[k])) << "mesh " << k;
  // The random source ends where the recipes leave it.
  EXPECT_EQ(random.rand(), recipeRandom.rand());
  // Texture names in creation order, as the scenes rely on.
  for (std::size_t k = 0; k < textures.size(); ++k) EXPECT_EQ(textures[k].glName, textures[0].glName + k);

  EXPECT_EQ(builder.digest().line(), expected.line());
  EXPECT_EQ(builder.digest().meshCount(), 12);
  EXPECT_EQ(builder.digest().textureCount(), 9);
}

TEST(ContentDigest, EveryByteAndTheOrderCount) {
  std::vector<std::uint8_t> a(256 * 256 * 3, 7), b = a;
  b[12345] ^= 1;
  ContentDigest ab, ba, aa;
  ab.addTexture(a);
  ab.addTexture(b);
  ba.addTexture(b);
  ba.addTexture(a);
  aa.addTexture(a);
  aa.addTexture(a);
  EXPECT_NE(ab.line(), ba.line());
  EXPECT_NE(ab.line(), aa.line());

  Mesh mesh;
  mesh.buildBox(2, 2, 2, 2);
  ContentDigest one, moved;
  one.addMesh(mesh);
  mesh.positions[3].y = std::nextafter(mesh.positions[3].y, 100.0f);
  moved.addMesh(mesh);
  EXPECT_NE(one.line(), moved.line()) << "one ulp of one coordinate";
  // The format the browser test reads.
  EXPECT_EQ(ContentDigest().line(), "content digest: 0 textures cbf29ce484222325, 0 meshes cbf29ce484222325");
}

}  // namespace
