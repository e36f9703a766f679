// The nine generated textures: golden digests, their dependence on the random
// state, the symmetric and grey ones, the dump files.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "meshgen/mesh_recipe.h"
#include "platform/image_file.h"
#include "texgen/texture_recipe.h"

namespace {

// Advances a default source by the mesh recipe's draw count. Textures can then be painted from the
// state they see after the meshes, without building any.
RandomSource afterMeshRecipe() {
  RandomSource random;
  for (int i = 0; i < MESH_RECIPE_DRAWS; ++i) random.rand();
  return random;
}

std::vector<std::vector<std::uint8_t>> paintAll(RandomSource& random) {
  std::vector<std::vector<std::uint8_t>> canvases;
  // paintTextures reports each canvas through the callback. The checks require indices 0, 1, 2 and
  // onward in order, and 256 by 256 canvases. Each canvas's bytes are copied into the result as it
  // arrives.
  paintTextures(random, [&](int index, TextureCanvas& canvas) {
    EXPECT_EQ(index, static_cast<int>(canvases.size()));
    EXPECT_EQ(canvas.width(), 256);
    EXPECT_EQ(canvas.height(), 256);
    canvases.push_back(canvas.pixels());
  });
  return canvases;
}

// 64-bit FNV-1a.
// A directory of this test process's own under the temporary folder.
std::filesystem::path scratchDirectory(const std::string& name) {
  // The process id in the name keeps parallel runs of the test binary out of each other's
  // directories.
  return std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
}

// Every byte is XORed into the hash before the multiply by the 64-bit prime, starting from the
// offset basis.
std::uint64_t digest(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

class GeneratedTextures : public ::testing::Test {
 protected:
  // The nine canvases are painted once for the whole suite. Every test reads the shared static
  // canvases and finalState and must leave them unchanged.
  static void SetUpTestSuite() {
    RandomSource random = afterMeshRecipe();
    canvases = paintAll(random);
    finalState = random.currentState();
  }
  // Gives the byte index into a 256-wide canvas, row-major with three channels.
  static int at(int texture, int x, int y, int c) { return canvases[texture][(256 * y + x) * 3 + c]; }

  static std::vector<std::vector<std::uint8_t>> canvases;
  static std::uint32_t finalState;
};
std::vector<std::vector<std::uint8_t>> GeneratedTextures::canvases;
std::uint32_t GeneratedTextures::finalState = 0;

// Computed once from this implementation, painted after the mesh recipe's 431
// draws. A change here changes what the show looks like: explain it in the commit.
constexpr std::array<std::uint64_t, GENERATED_TEXTURE_COUNT> GOLDEN_DIGESTS = {
    0xeb1e18408f0d7669ull, 0xf5d7d2a5ce550cecull, 0x4ec437fdfd8f8e73ull, 0x92aff1403ff847f0ull, 0x6f980d61e8ed7d19ull,
    0x213a9a54a547704eull, 0x6344533dc8a698eaull, 0xa48b9e47d1ab01a9ull, 0xec1a8313bd8a3132ull,
};

TEST_F(GeneratedTextures, MatchTheGoldenDigests) {
  ASSERT_EQ(canvases.size(), 9u);
  for (int k = 0; k < GENERATED_TEXTURE_COUNT; ++k) {
    char actual[32];
    // The actual digest is printed in the same literal form as the table, so a deliberate change
    // can be copied straight in.
    std::snprintf(actual, sizeof actual, "0x%016llxull", static_cast<unsigned long long>(digest(canvases[k])));
    EXPECT_EQ(digest(canvases[k]), GOLDEN_DIGESTS[k]) << "texture " << k << " now hashes to " << actual;
  }
}

TEST_F(GeneratedTextures, PaintedAfterTheRealMeshRecipeAreTheSame) {
  RandomSource random;
  MeshBank meshes;
  // Building the real meshes must consume exactly the draws that afterMeshRecipe simulates. The
  // painting that follows must then match the suite's canvases.
  buildMeshes(meshes, random, [] {});
  ASSERT_EQ(random.currentState(), afterMeshRecipe().currentState()) << "the mesh recipe makes 431 draws";
  auto afterMeshes = paintAll(random);
  EXPECT_EQ(afterMeshes, canvases);
}

TEST_F(GeneratedTextures, EndWithTheDrawsOfTheLastGradientNoise) {
  RandomSource expected;
  expected.srand(1998);
  // The final state equals seed 1998 followed by 767 draws. Whatever came before the recipe, the
  // last draws therefore come from that reseed.
  for (int i = 0; i < 767; ++i) expected.rand();
  EXPECT_EQ(finalState, expected.currentState());
}

TEST_F(GeneratedTextures, OnlyTextureZeroDependsOnTheDrawsBeforeTheRecipe) {
  RandomSource fresh;  // no mesh recipe before
  auto other = paintAll(fresh);
  ASSERT_EQ(other.size(), 9u);
  for (int k = 0; k < GENERATED_TEXTURE_COUNT; ++k) {
    if (k == 0) {
      EXPECT_NE(other[k], canvases[k]) << "texture 0 draws after the mesh recipe";
    } else {
      // Texture 7 draws after texture 5's reseeding gradient noise: the same either way.
      EXPECT_EQ(other[k], canvases[k]) << "texture " << k;
    }
  }
}

TEST_F(GeneratedTextures, TextureOneIsAGreySpotSymmetricAboutTheCentre) {
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      ASSERT_EQ(at(1, x, y, 0), at(1, x, y, 1)) << x << ", " << y;
      ASSERT_EQ(at(1, x, y, 0), at(1, x, y, 2)) << x << ", " << y;
    }
  }
  for (int y = 0; y < 256; ++y) {
    for (int k = 1; k <= 127; ++k) {
      // k stops at 127 because 128 + 127 is the last column. The first check mirrors across column
      // 128 and the second across row 128, with y there naming the fixed column.
      ASSERT_EQ(at(1, 128 - k, y, 0), at(1, 128 + k, y, 0)) << "k " << k << " row " << y;
      ASSERT_EQ(at(1, y, 128 - k, 0), at(1, y, 128 + k, 0)) << "k " << k << " column " << y;
    }
  }
  EXPECT_EQ(at(1, 128, 128, 0), 127);
  EXPECT_EQ(at(1, 0, 0, 0), 0);
}

TEST_F(GeneratedTextures, TextureEightIsGrey) {
  int distinct = 0;
  std::array<bool, 256> seen{};
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      ASSERT_EQ(at(8, x, y, 0), at(8, x, y, 1)) << x << ", " << y;
      ASSERT_EQ(at(8, x, y, 0), at(8, x, y, 2)) << x << ", " << y;
      // seen marks each grey level once, so distinct counts the different levels used.
      if (!seen[at(8, x, y, 0)]) ++distinct;
      seen[at(8, x, y, 0)] = true;
    }
  }
  EXPECT_EQ(at(8, 0, 0, 0), 255) << "white minus zero noise";
  EXPECT_GT(distinct, 50);
}

TEST_F(GeneratedTextures, DumpWritesTheCanvasesAsPngFiles) {
  std::filesystem::path directory = scratchDirectory("te-texgen-dump");
  std::filesystem::create_directories(directory);
  RandomSource random = afterMeshRecipe();
  std::string error;
  // dumpTextures paints the nine textures again from the given source, advancing it as far as the
  // fixture's painting did. Each PNG must then read back byte for byte.
  ASSERT_TRUE(dumpTextures(directory.string(), random, error)) << error;
  EXPECT_EQ(random.currentState(), finalState);
  for (int k = 0; k < GENERATED_TEXTURE_COUNT; ++k) {
    platform::Image image;
    std::string path = (directory / ("texture-" + std::to_string(k) + ".png")).string();
    ASSERT_TRUE(platform::readPng(path, image, error)) << error;
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.height, 256);
    EXPECT_EQ(image.channels, 3);
    EXPECT_EQ(image.pixels, canvases[k]) << path;
  }
  // The scratch directory is removed only when every assertion above passed, since a failed ASSERT
  // returns from the test early.
  std::filesystem::remove_all(directory);
}

TEST_F(GeneratedTextures, DumpIntoAMissingDirectoryFailsWithTheFileName) {
  std::filesystem::path directory = scratchDirectory("te-texgen-missing") / "deeper";
  RandomSource random = afterMeshRecipe();
  std::string error;
  // The parent directory is never created, so writing fails, and the error text must name
  // texture-0.png.
  EXPECT_FALSE(dumpTextures(directory.string(), random, error));
  EXPECT_NE(error.find("texture-0.png"), std::string::npos) << error;
  EXPECT_EQ(random.currentState(), finalState) << "all nine are still painted";
}

}  // namespace
