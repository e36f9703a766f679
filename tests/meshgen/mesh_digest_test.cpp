// The twelve generated meshes bit for bit. Every stored value is a double
// expression rounded once to float; an optimiser that keeps a double where the
// code rounds (GCC's vectoriser did) moves vertices by an ulp, which the weld
// and every later modifier then carry on. The digests were taken from an
// unoptimised build and from clang, which agree.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "byte_digest.h"
#include "meshgen/mesh_recipe.h"

namespace {

std::uint64_t digestOf(const Mesh& mesh) {
  ByteDigest digest;
  digest.add(mesh.positions);
  digest.add(mesh.vertexNormals);
  digest.add(mesh.faceNormals);
  digest.add(mesh.texCoords);
  digest.add(mesh.faces);
  return digest.value();
}

constexpr std::array<std::uint64_t, 12> MESH_DIGESTS = {
    0x99c9f02e08292591ull, 0xd17c85baa8a132faull, 0xe26f0d0b621435fdull, 0x02b097cbc8b24541ull,
    0x27677a9829938108ull, 0x02a27537e20775cdull, 0xda23bd16b8320348ull, 0x463e8fb31d059789ull,
    0x6344afac03e8f15dull, 0x7bb96d312ad2d330ull, 0xb80cc249db9fb762ull, 0xb813d199600437c9ull,
};

TEST(GeneratedMeshDigests, EveryMeshIsBitForBitTheRoundedArithmetic) {
  MeshBank bank;
  RandomSource random;
  buildMeshes(bank, random, [] {});
  ASSERT_EQ(bank.size(), 12);
  for (int k = 0; k < bank.size(); ++k) {
    char actual[32];
    std::snprintf(actual, sizeof actual, "0x%016llxull", static_cast<unsigned long long>(digestOf(bank[k])));
    EXPECT_EQ(digestOf(bank[k]), MESH_DIGESTS[k]) << "mesh " << k << " now hashes to " << actual;
  }
}

}  // namespace
