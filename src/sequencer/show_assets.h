// The generated content in its one valid order: the twelve meshes take the
// random source's first draws and the nine textures continue from there.
// Needs the GL context current (the textures are uploaded).
#pragma once

#include <functional>

#include "meshgen/mesh_bank.h"
#include "render/random_source.h"
#include "texgen/texture_bank.h"

// Calls afterEachAsset after each of the 20 loading steps (11 meshes, 9 textures).
void buildShowAssets(MeshBank& meshes, TextureBank& textures, RandomSource& random,
                     const std::function<void()>& afterEachAsset);
