// The recipe of the nine generated textures (256 x 256 RGB each), painted in a
// fixed order from the program's random source, then uploaded with mipmaps and
// appended to TextureBank. Painting and dumping run without GL.
#pragma once

#include <functional>
#include <string>

#include "render/random_source.h"
#include "texgen/texture_bank.h"
#include "texgen/texture_canvas.h"

constexpr int GENERATED_TEXTURE_COUNT = 9;
constexpr int GENERATED_TEXTURE_SIZE = 256;  // width and height in pixels

// Paints generated texture index (0..8) on canvas. For the recipe's results
// the textures are painted in order on one canvas (blend mode and channel
// carry over), random standing as paintTextures describes.
void paintTexture(int index, TextureCanvas& canvas, RandomSource& random);

// Uploads the painted canvas with mipmaps (GL context current) and appends
// the finished texture to bank.
void uploadTexture(TextureCanvas& canvas, TextureBank& bank);

// Paints textures 0..8 in order on one canvas and calls finished(index, canvas)
// after each, before any upload (the callback may upload; the next texture
// re-creates the storage). random must stand where the mesh recipe left it
// (431 draws after the initial state): textures 0 and 7 draw from it without
// reseeding, every gradient noise reseeds it.
void paintTextures(RandomSource& random, const std::function<void(int index, TextureCanvas& canvas)>& finished);

// The start-up recipe (GL context current): for each texture paint, upload
// with mipmaps, append to bank, then call afterEachTexture (the loading
// screen: steps 12 to 20).
void buildTextures(TextureBank& bank, RandomSource& random, const std::function<void()>& afterEachTexture);

// Writes directory/texture-0.png .. texture-8.png, the canvas pixels before
// upload, without GL. random as for paintTextures. On failure returns false
// with a message in error (the remaining textures are still painted, so the
// random source ends in the same state either way).
bool dumpTextures(const std::string& directory, RandomSource& random, std::string& error);
