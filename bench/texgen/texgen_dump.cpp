// Writes the nine generated textures as PNG files into a directory, painted
// from the random state the mesh recipe leaves behind (431 draws).
#include <cstdio>
#include <string>

#include "texgen/texture_recipe.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  RandomSource random;
  for (int i = 0; i < 431; ++i) random.rand();
  std::string error;
  if (!dumpTextures(argv[1], random, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
