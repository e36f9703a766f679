// Writes the nine generated textures as PNG files into a directory, painted
// from the random state the mesh recipe leaves behind, without a window.
#include <cstdio>
#include <string>

#include "meshgen/mesh_recipe.h"
#include "texgen/texture_recipe.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  RandomSource random;
  MeshBank meshes;
  buildMeshes(meshes, random, [] {});
  std::string error;
  if (!dumpTextures(argv[1], random, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
