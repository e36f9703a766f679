/*
 * Builds the generated content one step per call. A mesh step rebuilds the one reused Mesh
 * repeatedly until a mesh ends the step, and a texture step paints and uploads one canvas. Each
 * asset feeds the digest.
 */
#include "sequencer/show_assets.h"

#include "meshgen/mesh_recipe.h"
#include "texgen/texture_recipe.h"

ShowAssetBuilder::ShowAssetBuilder(MeshBank& meshes, TextureBank& textures, RandomSource& randomSource)
    : meshBank(meshes), textureBank(textures), random(randomSource) {}

bool ShowAssetBuilder::buildNextStep() {
  if (done()) return false;
  if (nextMesh < GENERATED_MESH_COUNT) {
    // Meshes up to the next one that ends a loading step.
    for (;;) {
      int index = nextMesh++;
      buildMesh(index, mesh, random);
      meshBank.append(mesh);
      contentDigest.addMesh(mesh);
      // This is checked after the mesh is stored, so the mesh that ends a step is part of that
      // step.
      if (meshEndsLoadingStep(index)) break;
    }
  } else {
    paintTexture(nextTexture++, canvas, random);
    contentDigest.addTexture(canvas.pixels());
    uploadTexture(canvas, textureBank);
  }
  ++stepsDone;
  return true;
}

void buildShowAssets(MeshBank& meshes, TextureBank& textures, RandomSource& random,
                     const std::function<void()>& afterEachAsset) {
  ShowAssetBuilder builder(meshes, textures, random);
  while (builder.buildNextStep()) {
    if (afterEachAsset) afterEachAsset();
  }
}
