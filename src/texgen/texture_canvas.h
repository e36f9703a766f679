// TextureCanvas: the 8-bit RGB working image of the texture generator, its
// blend operators, wrapping pixel access, the painting operators and the upload
// into a GL texture. Painting is plain CPU code; only upload touches GL.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "render/random_source.h"
#include "render/texture.h"

// Conventions shared by every operation:
// - pixel (x, y), channel c is byte (width * y + x) * 3 + c of pixels(); x runs
//   along a row (0 .. width - 1), y selects the row (0 .. height - 1), row 0 first;
// - coordinates wrap: x modulo width, y modulo height, -1 is the last column/row;
// - channel operators write one value per pixel into the current channel through
//   the current blend operator (putPixel); whole-pixel operators (invert,
//   adjustHsv, sineWarp) write all three channels and ignore the blend operator;
// - pixel loops run x outer, y inner, both upward: the order of random draws and
//   the in-place operators depend on it.
//
// Typical use for a grey 256 x 256 image (the logo):
//   TextureCanvas canvas; canvas.create(256, 256); canvas.setBlend('=');
//   for c in 0..2: canvas.setChannel(c); for each pixel putPixel(x, y, grey[256 * y + x]);
//   canvas.upload(false); Texture logo = canvas.finished();
class TextureCanvas {
 public:
  // Blend operators of putPixel (old = stored byte of the current channel, v = value):
  static constexpr char BLEND_SET = '=';       // v
  static constexpr char BLEND_ADD = '+';       // clampByte(old + v)
  static constexpr char BLEND_SUBTRACT = '-';  // clampByte(old - v)
  static constexpr char BLEND_MULTIPLY = '*';  // clampByte(old * v): plain product, no /255, saturates
  static constexpr char BLEND_AVERAGE = '|';   // (old + v) / 2, rounded down
  // Any other character writes nothing.

  // No pixel storage until create; blendOp '='; channel 0.
  TextureCanvas() = default;

  // Allocates width x height RGB pixels, all black. blendOp and channel keep
  // the values the previous texture left.
  void create(int width, int height);
  void setBlend(char op) { blendOperator = op; }
  void setChannel(std::uint8_t c) { currentChannel = c; }
  // Writes r, g, b into every pixel, ignoring blendOp and channel.
  void fill(std::uint8_t r, std::uint8_t g, std::uint8_t b);

  // 255 above 255, 0 below 0, else v.
  static int clampByte(int v) { return v > 255 ? 255 : (v < 0 ? 0 : v); }

  // Combines value with the current channel of the wrapped pixel by blendOp.
  // Callers pass the low 8 bits of an int (300 arrives as 44); operators that
  // need saturation clamp first.
  void putPixel(int x, int y, std::uint8_t value) {
    std::uint8_t& old = pixelData[offset(x, y)];
    switch (blendOperator) {
      case BLEND_SET:
        old = value;
        break;
      case BLEND_ADD:
        old = static_cast<std::uint8_t>(clampByte(old + value));
        break;
      case BLEND_SUBTRACT:
        old = static_cast<std::uint8_t>(clampByte(old - value));
        break;
      case BLEND_MULTIPLY:
        old = static_cast<std::uint8_t>(clampByte(old * value));
        break;
      case BLEND_AVERAGE:
        old = static_cast<std::uint8_t>(clampByte((old + value) / 2));
        break;
      default:
        break;
    }
  }
  // The current channel of the wrapped pixel.
  std::uint8_t getPixel(int x, int y) const { return pixelData[offset(x, y)]; }

  // ---- channel operators (through putPixel) ----
  // Tiled value noise with cosine interpolation, cellSize in pixels. Draws one
  // rand() % 255 per lattice point from random (no reseeding). When cellSize
  // does not divide the size, the passes run past the edge and wrap onto the
  // first cells: the seams this leaves are part of the result. Cell size 0
  // paints and draws nothing.
  void valueNoise(RandomSource& random, std::uint16_t cellSize);
  // sin(x * DEG2RAD * freqX * scale) + sin(y * DEG2RAD * freqY * scale) mapped to 0..254.
  void sinePlasma(float freqX, float freqY, float scale);
  // radius - distance from (width / 2, height / 2), clamped to 0..255; then the
  // centre pixel is written a second time with the low 8 bits of the radius.
  void radialGradient(float radius);
  // In place, every channel: the mean of the four neighbours (not the pixel),
  // rounded down; left and upper neighbours are already blurred. Leaves channel 2.
  void blur();
  // Fractal gradient noise, |noise| * 255 truncated and passed as its low 8
  // bits (a sum reaching 1 wraps). cellsX, cellsY: lattice cells of the first
  // octave across the canvas. Reseeds random with seed (767 draws follow).
  void perlinNoise(RandomSource& random, int seed, float cellsX, float cellsY, int octaves);

  // ---- whole-pixel operators ----
  // Every byte becomes 255 - byte.
  void invert();
  // Shifts hue (degrees), saturation and value of every pixel; no clamping of
  // s or v before the conversion back, the bytes are clamped. Grey pixels have
  // hue -1 and take colour only when dSat is not 0.
  void adjustHsv(float dHue, float dSat, float dVal);
  // Moves every pixel by sine offsets: the vertical displacement varies along x
  // (freqY, ampY), the horizontal one along y (freqX, ampX); sources wrap.
  // Leaves channel 2.
  void sineWarp(float freqX, float freqY, float scale, float ampX, float ampY);

  // Creates the GL texture (mipmaps through gluBuild2DMipmaps, or a single
  // level), leaves it bound and releases the pixels. Needs a current context.
  void upload(bool mipmaps);
  // The finished record for TextureBank: GL name and size.
  Texture finished() const { return Texture{textureName, canvasWidth, canvasHeight}; }

  char blendOp() const { return blendOperator; }
  std::uint8_t channel() const { return currentChannel; }
  int width() const { return canvasWidth; }
  int height() const { return canvasHeight; }
  GLuint glName() const { return textureName; }
  // RGB interleaved, width * height * 3 bytes; empty before create and after upload.
  const std::vector<std::uint8_t>& pixels() const { return pixelData; }

 private:
  // Byte offset of the current channel of the wrapped pixel.
  std::size_t offset(int x, int y) const {
    assert(!pixelData.empty() && "paint only between create and upload");
    int wrappedX = static_cast<unsigned>(x) < static_cast<unsigned>(canvasWidth) ? x : wrap(x, canvasWidth);
    int wrappedY = static_cast<unsigned>(y) < static_cast<unsigned>(canvasHeight) ? y : wrap(y, canvasHeight);
    return (static_cast<std::size_t>(canvasWidth) * wrappedY + wrappedX) * 3 + currentChannel;
  }
  static int wrap(int value, int size) {
    int r = value % size;
    return r < 0 ? r + size : r;
  }

  char blendOperator = BLEND_SET;
  std::uint8_t currentChannel = 0;  // 0 red, 1 green, 2 blue
  std::vector<std::uint8_t> pixelData;
  int canvasWidth = 0;
  int canvasHeight = 0;
  GLuint textureName = 0;
};

// Colour helpers of adjustHsv and valueNoise.
struct Hsv {
  float h = 0.0f;  // degrees 0 .. <360, or -1 for grey
  float s = 0.0f;  // 0..1 for inputs in range
  float v = 0.0f;  // 0..255
};
struct RgbInt {
  int r = 0;
  int g = 0;
  int b = 0;
};

// (1 - d) * a + d * b with d = (1 - cos(t * pi)) / 2, pi in single precision; t 0..1.
float cosineInterpolate(float a, float b, float t);
// Inputs 0..255. Grey (s = 0) gives h = -1.
Hsv rgbToHsv(float r, float g, float b);
// h in degrees (wrapped into 0 .. <360 first), components truncated toward zero, unclamped.
RgbInt hsvToRgb(float h, float s, float v);
