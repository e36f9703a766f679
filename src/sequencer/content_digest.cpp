/*
 * Accumulates two FNV-1a hashes, one over texture pixels and one over mesh arrays, and counts each
 * item added. line() formats both counts and hashes.
 */
#include "sequencer/content_digest.h"

#include <cinttypes>
#include <cstdio>

// Order matters: the same bytes added in another order give a different hash.
void ContentDigest::add(std::uint64_t& hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
}

void ContentDigest::addTexture(const std::vector<std::uint8_t>& pixels) {
  add(textureHash, pixels.data(), pixels.size());
  ++textures;
}

void ContentDigest::addMesh(const Mesh& mesh) {
  // Hashes the raw bytes of each array, so the result depends on element layout and byte order as
  // well as on the values.
  auto addArray = [this](const auto& values) { add(meshHash, values.data(), values.size() * sizeof(values[0])); };
  addArray(mesh.positions);
  addArray(mesh.vertexNormals);
  addArray(mesh.faceNormals);
  addArray(mesh.faces);
  addArray(mesh.texCoords);
  ++meshes;
}

std::string ContentDigest::line() const {
  char text[128];
  std::snprintf(text, sizeof text, "content digest: %d textures %016" PRIx64 ", %d meshes %016" PRIx64, textures,
                textureHash, meshes, meshHash);
  return text;
}
