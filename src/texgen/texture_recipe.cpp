/*
 * Paints the nine generated textures from a table of paint functions, each of which re-creates the
 * canvas and then applies canvas operators in a fixed sequence. paintTextures runs the table in
 * index order on one canvas and hands every result to a callback before the next create.
 * buildTextures' callback uploads and appends to the bank, while dumpTextures' callback writes PNG
 * files. Blend operator, channel and the random source all carry from one step and one texture to
 * the next, so reordering any call changes later textures.
 */
#include "texgen/texture_recipe.h"

#include <array>

#include "platform/image_file.h"

namespace {

constexpr int SIZE = GENERATED_TEXTURE_SIZE;

// A value noise per channel, warped, hue-rotated and darkened; a light spot
// subtracted from blue.
void paintTexture0(TextureCanvas& canvas, RandomSource& random) {
  canvas.create(SIZE, SIZE);
  canvas.setBlend('=');
  canvas.setChannel(0);
  canvas.valueNoise(random, 63);
  canvas.setChannel(1);
  canvas.valueNoise(random, 31);
  canvas.setChannel(2);
  canvas.valueNoise(random, 23);
  canvas.sineWarp(5, 5, 1, 20, 20);
  // Rotates hue by -150 degrees, adds 0.03 saturation and takes 50 off value; the bytes are
  // clamped after the conversion back.
  canvas.adjustHsv(-150, 0.03f, -50);
  // From here the gradient is subtracted, so blue drops most at the centre and is untouched 100 or
  // more pixels away from it.
  canvas.setBlend('-');
  canvas.radialGradient(100);  // into channel 2, which sineWarp left selected
}

// A grey light spot on black.
void paintTexture1(TextureCanvas& canvas, RandomSource&) {
  canvas.create(SIZE, SIZE);
  // Under '=' every channel gets the same clamped radius-minus-distance values, so the channels
  // stay equal and the result is grey: 127 at the centre, 0 from 127 pixels out.
  canvas.setBlend('=');
  for (std::uint8_t c = 0; c < 3; ++c) {
    canvas.setChannel(c);
    canvas.radialGradient(127);
  }
}

void paintTexture2(TextureCanvas& canvas, RandomSource& random) {
  canvas.create(SIZE, SIZE);
  canvas.setBlend('=');
  canvas.setChannel(0);
  // Each gradient noise reseeds random with its own seed, so these channels do not depend on the
  // state texture 0 left.
  canvas.perlinNoise(random, 1115, 3, 2, 3);
  canvas.setChannel(1);
  canvas.perlinNoise(random, 5115, 2, 3, 3);
  canvas.setChannel(2);
  canvas.perlinNoise(random, 1915, 2, 2, 3);
  canvas.invert();
  canvas.adjustHsv(100, 0, 0);
  canvas.setBlend('-');
  canvas.setChannel(0);
  // Red and green lose a radius-100 spot and blue a wider radius-170 one, so blue falls off over a
  // larger area around the centre.
  canvas.radialGradient(100);
  canvas.setChannel(1);
  canvas.radialGradient(100);
  canvas.setChannel(2);
  canvas.radialGradient(170);
}

void paintTexture3(TextureCanvas& canvas, RandomSource& random) {
  canvas.create(SIZE, SIZE);
  canvas.setBlend('=');
  canvas.fill(255, 255, 255);
  canvas.setBlend('-');
  canvas.setChannel(0);
  // Same seed and parameters as the next call: the reseed repeats the same draws, so red and green
  // are reduced by the same noise and stay equal.
  canvas.perlinNoise(random, 5115, 20, 5, 10);
  canvas.setChannel(1);
  canvas.perlinNoise(random, 5115, 20, 5, 10);
  canvas.setChannel(2);
  // Blue is only darkened by the spot: at the centre 255 - 150 gives 105, and the second centre
  // write takes 105 - 150 down to 0.
  canvas.radialGradient(150);
}

void paintTexture4(TextureCanvas& canvas, RandomSource& random) {
  canvas.create(SIZE, SIZE);
  canvas.setBlend('=');
  canvas.fill(0, 0, 0);
  // Adding onto black leaves each channel as its own noise or gradient; green gets no noise, only
  // the spot.
  canvas.setBlend('+');
  canvas.setChannel(0);
  canvas.perlinNoise(random, 6115, 10, 5, 10);
  canvas.setChannel(2);
  canvas.perlinNoise(random, 1915, 10, 5, 10);
  canvas.setChannel(1);
  canvas.radialGradient(150);
  canvas.adjustHsv(100, 0, 0);
  canvas.invert();
}

void paintTexture5(TextureCanvas& canvas, RandomSource& random) {
  // There is no setBlend before fill because fill ignores the operator; '-' is set before any
  // channel write.
  canvas.create(SIZE, SIZE);
  canvas.fill(255, 255, 255);
  canvas.setBlend('-');
  for (std::uint8_t c = 0; c < 3; ++c) {
    canvas.setChannel(c);
    // At the centre, white minus 200 gives 55, and the second centre write takes it to 0; pixels
    // 200 or more away stay 255.
    canvas.radialGradient(200);
  }
  canvas.setBlend('+');
  canvas.setChannel(0);
  canvas.perlinNoise(random, 9105, 2, 10, 15);
  canvas.adjustHsv(100, -0.5f, 0);
  canvas.setBlend('-');
  canvas.setChannel(1);
  // Texture 7's value noise starts from the state this last reseed (seed 155) and its draws leave,
  // since texture 6 paints without drawing.
  canvas.perlinNoise(random, 125, 4, 4, 5);
  canvas.setChannel(2);
  canvas.perlinNoise(random, 155, 5, 5, 6);
  canvas.adjustHsv(50, 0, -30);
}

void paintTexture6(TextureCanvas& canvas, RandomSource&) {
  canvas.create(SIZE, SIZE);
  canvas.fill(0, 0, 0);
  canvas.setBlend('=');
  canvas.setChannel(0);
  canvas.sinePlasma(1, 15, 1);
  canvas.setChannel(1);
  canvas.sinePlasma(15, 1, 1);
  canvas.setChannel(2);
  canvas.sinePlasma(7, 7, 1);
  canvas.sineWarp(5, 5, 1, 20, 20);
  canvas.sineWarp(12, 12, 1, 5, 5);
  canvas.sineWarp(2, 2, 1, 15, 15);
  // Five in-place blur passes; each leaves channel 2 selected, so the channel is set again below.
  for (int i = 0; i < 5; ++i) canvas.blur();
  // Plain products saturate: red 10 under gradient value 30 gives 300, stored as 255, while pixels
  // 200 or more from the centre multiply by 0 and turn black.
  canvas.setBlend('*');
  canvas.setChannel(0);
  canvas.radialGradient(200);
}

// Draws right after texture 5's last gradient noise (seed 155) reseeded.
void paintTexture7(TextureCanvas& canvas, RandomSource& random) {
  canvas.create(SIZE, SIZE);
  canvas.fill(0, 0, 0);
  canvas.setBlend('=');
  canvas.setChannel(0);
  // Value noise draws without reseeding; 15, 31 and 63 do not divide 256, so the wrap seams are
  // part of this texture.
  canvas.valueNoise(random, 15);
  canvas.setChannel(1);
  canvas.valueNoise(random, 31);
  canvas.setChannel(2);
  canvas.valueNoise(random, 63);
  for (int i = 0; i < 5; ++i) canvas.blur();
  canvas.adjustHsv(20, 0.04f, 0);
  // Larger radius per channel: 75 pixels from the centre, red gets nothing, green +25 and blue
  // +75.
  canvas.setBlend('+');
  canvas.setChannel(0);
  canvas.radialGradient(50);
  canvas.setChannel(1);
  canvas.radialGradient(100);
  canvas.setChannel(2);
  canvas.radialGradient(150);
  // Blue is then multiplied by a radius-200 gradient, which saturates where both factors are large
  // and zeroes blue from 200 pixels out.
  canvas.setBlend('*');
  canvas.setChannel(2);
  canvas.radialGradient(200);
}

// White minus the same noise in every channel: grey.
void paintTexture8(TextureCanvas& canvas, RandomSource& random) {
  canvas.create(SIZE, SIZE);
  canvas.fill(255, 255, 255);
  canvas.setBlend('-');
  for (std::uint8_t c = 0; c < 3; ++c) {
    canvas.setChannel(c);
    canvas.perlinNoise(random, 1998, 2, 2, 10);
  }
}

using PaintStep = void (*)(TextureCanvas&, RandomSource&);
// Table order is painting order; the carried random state and blend settings depend on it.
constexpr std::array<PaintStep, GENERATED_TEXTURE_COUNT> RECIPE = {paintTexture0, paintTexture1, paintTexture2,
                                                                   paintTexture3, paintTexture4, paintTexture5,
                                                                   paintTexture6, paintTexture7, paintTexture8};

}  // namespace

// Indexes outside 0..8 paint nothing and leave the canvas as it was.
void paintTexture(int index, TextureCanvas& canvas, RandomSource& random) {
  if (index >= 0 && index < GENERATED_TEXTURE_COUNT) RECIPE[static_cast<std::size_t>(index)](canvas, random);
}

void paintTextures(RandomSource& random, const std::function<void(int index, TextureCanvas& canvas)>& finished) {
  // One canvas for all nine: blendOp and channel carry over from one texture
  // to the next (texture 5 starts under texture 4's '+').
  TextureCanvas canvas;
  for (int index = 0; index < GENERATED_TEXTURE_COUNT; ++index) {
    paintTexture(index, canvas, random);
    // The callback sees the canvas before the next create; if it uploads, the pixels are released
    // and the next create reallocates them.
    finished(index, canvas);
  }
}

void uploadTexture(TextureCanvas& canvas, TextureBank& bank) {
  // finished() is read after upload, which creates the GL name it reports; width and height
  // survive the release of the pixels.
  canvas.upload(true);
  bank.append(canvas.finished());
}

void buildTextures(TextureBank& bank, RandomSource& random, const std::function<void()>& afterEachTexture) {
  paintTextures(random, [&](int, TextureCanvas& canvas) {
    uploadTexture(canvas, bank);
    afterEachTexture();
  });
}

bool dumpTextures(const std::string& directory, RandomSource& random, std::string& error) {
  bool ok = true;
  paintTextures(random, [&](int index, TextureCanvas& canvas) {
    // After the first failed write the remaining textures are still painted but not written, so
    // error keeps that first failure and random ends in the same state.
    if (!ok) return;
    platform::Image image;
    image.width = canvas.width();
    image.height = canvas.height();
    image.channels = 3;
    image.pixels = canvas.pixels();
    // For directory "out" and index 3 this is out/texture-3.png.
    std::string path = directory + "/texture-" + std::to_string(index) + ".png";
    std::string writeError;
    if (!platform::writePng(path, image, writeError)) {
      error = path + ": " + writeError;
      ok = false;
    }
  });
  return ok;
}
