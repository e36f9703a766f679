// The generated content in its one valid order: the twelve meshes take the
// random source's first draws and the nine textures continue from there.
// Needs the GL context current (the textures are uploaded).
#pragma once

#include <functional>

#include "meshgen/mesh.h"
#include "meshgen/mesh_bank.h"
#include "render/random_source.h"
#include "sequencer/content_digest.h"
#include "texgen/texture_bank.h"
#include "texgen/texture_canvas.h"

// Builds the content one loading step at a time, so that a caller can show
// the loading screen between steps and, where it must, return to the system
// in between (a browser draws a frame only then). The 20 steps are meshes 0
// and 1, mesh 2 together with mesh 3, meshes 4 to 11, then textures 0 to 8.
class ShowAssetBuilder {
 public:
  static constexpr int STEP_COUNT = 20;

  ShowAssetBuilder(MeshBank& meshes, TextureBank& textures, RandomSource& random);

  // Builds the next step's assets; false (and nothing built) once all are done.
  bool buildNextStep();
  bool done() const { return stepsDone == STEP_COUNT; }
  // Of what has been built so far.
  const ContentDigest& digest() const { return contentDigest; }

 private:
  MeshBank& meshBank;
  TextureBank& textureBank;
  RandomSource& random;
  Mesh mesh;             // one for all twelve, each built over the one before
  TextureCanvas canvas;  // one for all nine: blend mode and channel carry over
  int nextMesh = 0;
  int nextTexture = 0;
  int stepsDone = 0;
  ContentDigest contentDigest;
};

// All 20 steps at once, calling afterEachAsset after each.
void buildShowAssets(MeshBank& meshes, TextureBank& textures, RandomSource& random,
                     const std::function<void()>& afterEachAsset);
