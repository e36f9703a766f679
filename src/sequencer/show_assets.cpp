#include "sequencer/show_assets.h"

#include "meshgen/mesh_recipe.h"
#include "texgen/texture_recipe.h"

void buildShowAssets(MeshBank& meshes, TextureBank& textures, RandomSource& random,
                     const std::function<void()>& afterEachAsset) {
  buildMeshes(meshes, random, afterEachAsset);
  buildTextures(textures, random, afterEachAsset);
}
