// Vertex access of the mesh value.
#include "meshgen/mesh.h"

Vector3 Mesh::position(int i) const {
  if (i < 0 || i >= vertexCount()) return Vector3();
  return positions[static_cast<std::size_t>(i)];
}

// Bounded by vertexNormals, not by the vertex count, so before computeNormals every vertex reads
// as a zero normal.
Vector3 Mesh::normal(int i) const {
  if (i < 0 || i >= static_cast<int>(vertexNormals.size())) return Vector3();
  return vertexNormals[static_cast<std::size_t>(i)];
}
