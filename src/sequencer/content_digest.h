// A fingerprint of the generated content, so that two builds of the show (a
// native one and the browser's) can be shown to generate the same bits: 64-bit
// FNV-1a over every painted texture's pixels (before upload), and over every
// mesh's positions, vertex normals, face normals, faces and texture
// coordinates, each in generation order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "meshgen/mesh.h"

class ContentDigest {
 public:
  void addTexture(const std::vector<std::uint8_t>& pixels);
  void addMesh(const Mesh& mesh);

  int textureCount() const { return textures; }
  int meshCount() const { return meshes; }
  // "content digest: 9 textures <16 hex digits>, 12 meshes <16 hex digits>"
  std::string line() const;

 private:
  static void add(std::uint64_t& hash, const void* data, std::size_t size);

  std::uint64_t textureHash = 0xcbf29ce484222325ull;
  std::uint64_t meshHash = 0xcbf29ce484222325ull;
  int textures = 0;
  int meshes = 0;
};
