// MeshBank: the ordered list of generated meshes. Filled once at start-up by
// buildMeshes (generated mesh k is entry k, counted from 0) and read-only for
// the rest of the run; the meshes own their arrays.
#pragma once

#include <cassert>
#include <vector>

#include "meshgen/mesh.h"

class MeshBank {
 public:
  // Appends a deep copy of mesh.
  void append(const Mesh& mesh) { meshes.push_back(mesh); }
  int size() const { return static_cast<int>(meshes.size()); }
  const Mesh& operator[](int k) const { return at(k); }
  // Entry k, 0 <= k < size().
  const Mesh& at(int k) const {
    assert(k >= 0 && k < size());
    return meshes[static_cast<std::size_t>(k)];
  }

 private:
  std::vector<Mesh> meshes;
};
