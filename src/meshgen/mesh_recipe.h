// The recipe of the program's twelve generated meshes: welded boxes reshaped
// by the modifiers, appended to a MeshBank in a fixed order. Plain CPU code;
// the first 431 draws of the program's random source happen here.
#pragma once

#include <functional>

#include "meshgen/mesh_bank.h"
#include "render/random_source.h"

// Number of random draws the recipe makes, starting from the source's initial
// state (the texture recipe continues from there).
inline constexpr int MESH_RECIPE_DRAWS = 431;

constexpr int GENERATED_MESH_COUNT = 12;

// True when the loading screen follows mesh index (every mesh but mesh 2).
constexpr bool meshEndsLoadingStep(int index) { return index != 2; }

// Builds generated mesh index (0..11) into mesh, drawing from random. The
// meshes must be built in order from the source's initial state for the
// recipe's results; pass the same mesh each time (each is built over the one before).
void buildMesh(int index, Mesh& mesh, RandomSource& random);

// Builds meshes 0..11 in order and appends each to bank. afterLoadingStep is
// called after every mesh except mesh 2, so 11 times; the caller shows the
// loading screen there and advances its step counter. Draws from random in
// the recipe's fixed order (the exact count depends on the state on entry).
void buildMeshes(MeshBank& bank, RandomSource& random, const std::function<void()>& afterLoadingStep);
