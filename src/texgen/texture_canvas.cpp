#include "texgen/texture_canvas.h"

#include <GL/glu.h>

#include <cmath>

#include "maths/maths.h"
#include "render/vector3.h"
#include "texgen/gradient_noise.h"

namespace {

// Single-precision pi: 3.14159274 (0x40490FDB).
constexpr float PI_SINGLE = 3.14159265358979323846f;

}  // namespace

// ---- canvas ----

void TextureCanvas::create(int width, int height) {
  assert(width > 0 && height > 0);
  canvasWidth = width;
  canvasHeight = height;
  pixelData.assign(static_cast<std::size_t>(width) * height * 3, 0);
}

void TextureCanvas::fill(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  for (std::size_t i = 0; i + 2 < pixelData.size(); i += 3) {
    pixelData[i] = r;
    pixelData[i + 1] = g;
    pixelData[i + 2] = b;
  }
}

void TextureCanvas::upload(bool mipmaps) {
  glGenTextures(1, &textureName);
  glBindTexture(GL_TEXTURE_2D, textureName);
  if (mipmaps) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, canvasWidth, canvasHeight, GL_RGB, GL_UNSIGNED_BYTE, pixelData.data());
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, canvasWidth, canvasHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, pixelData.data());
  }
  // Wrap mode and texture environment stay at the GL defaults (repeat,
  // modulate) until a texture-unit set-up changes them. A 256-pixel row is 768
  // bytes, so the default unpack alignment of 4 holds.
  pixelData.clear();
  pixelData.shrink_to_fit();
}

// ---- channel operators ----

void TextureCanvas::valueNoise(RandomSource& random, std::uint16_t cellSize) {
  // A cell size of 0 has no lattice; stepping by it would never end.
  if (cellSize == 0) return;
  const int s = cellSize;
  // Lattice: one draw per point, x outer.
  for (int x = 0; x < canvasWidth; x += s) {
    for (int y = 0; y < canvasHeight; y += s) {
      putPixel(x, y, static_cast<std::uint8_t>(random.rand() % 255));
    }
  }
  const float step = 1.0f / static_cast<float>(s);
  // Columns: down from every lattice point, one cell past the bottom edge so
  // the wrapped last cell blends into row 0's cell. Both ends are read again
  // for every k, since a wrapped write can land on them.
  for (int x = 0; x < canvasWidth + s; x += s) {
    for (int y = 0; y < canvasHeight + s; y += s) {
      for (int k = 0; k < s; ++k) {
        float t = static_cast<float>(k) * step;
        float a = getPixel(x, y);
        float b = getPixel(x, y + s);
        putPixel(x, y + k, static_cast<std::uint8_t>(static_cast<int>(cosineInterpolate(a, b, t))));
      }
    }
  }
  // Rows: across from every lattice column, bound by the width only.
  for (int x = 0; x < canvasWidth; x += s) {
    for (int y = 0; y < canvasHeight; ++y) {
      for (int k = 0; k < s; ++k) {
        float t = static_cast<float>(k) * step;
        float a = getPixel(x, y);
        float b = getPixel(x + s, y);
        putPixel(x + k, y, static_cast<std::uint8_t>(static_cast<int>(cosineInterpolate(a, b, t))));
      }
    }
  }
}

void TextureCanvas::sinePlasma(float freqX, float freqY, float scale) {
  // sin(x * ...) depends on x alone and sin(y * ...) on y alone: one table
  // each gives the same values as computing them per pixel.
  std::vector<double> sineX(canvasWidth);
  std::vector<double> sineY(canvasHeight);
  for (int x = 0; x < canvasWidth; ++x) sineX[x] = maths::sin(x * static_cast<double>(DEG2RAD) * freqX * scale);
  for (int y = 0; y < canvasHeight; ++y) sineY[y] = maths::sin(y * static_cast<double>(DEG2RAD) * freqY * scale);
  for (int x = 0; x < canvasWidth; ++x) {
    for (int y = 0; y < canvasHeight; ++y) {
      double v = sineX[x] + sineY[y];
      putPixel(x, y, static_cast<std::uint8_t>(static_cast<int>(v * 63.5 + 127.0)));
    }
  }
}

void TextureCanvas::radialGradient(float radius) {
  for (int x = 0; x < canvasWidth; ++x) {
    for (int y = 0; y < canvasHeight; ++y) {
      double dx = canvasWidth * 0.5 - x;
      double dy = canvasHeight * 0.5 - y;
      double d = std::sqrt(dx * dx + dy * dy);
      putPixel(x, y, static_cast<std::uint8_t>(clampByte(static_cast<int>(radius - d))));
    }
  }
  // The centre once more, unclamped, through the blend operator: under '-'
  // or '+' it changes a second time.
  putPixel(canvasWidth / 2, canvasHeight / 2, static_cast<std::uint8_t>(static_cast<int>(radius)));
}

void TextureCanvas::blur() {
  for (int x = 0; x < canvasWidth; ++x) {
    for (int y = 0; y < canvasHeight; ++y) {
      for (int k = 0; k < 3; ++k) {
        setChannel(static_cast<std::uint8_t>(k));
        int sum = getPixel(x, y - 1) + getPixel(x, y + 1) + getPixel(x - 1, y) + getPixel(x + 1, y);
        putPixel(x, y, static_cast<std::uint8_t>(static_cast<int>(sum * 0.25)));
      }
    }
  }
}

void TextureCanvas::perlinNoise(RandomSource& random, int seed, float cellsX, float cellsY, int octaves) {
  const float stepU = static_cast<float>(static_cast<double>(cellsX) / canvasWidth);
  const float stepV = static_cast<float>(static_cast<double>(cellsY) / canvasHeight);
  GradientNoise noise;
  noise.seedNoise(random, seed);
  // The coordinates accumulate in single precision, column by column.
  float u = 0.0f;
  for (int x = 0; x < canvasWidth; ++x) {
    float v = 0.0f;
    for (int y = 0; y < canvasHeight; ++y) {
      int value = static_cast<int>(std::fabs(noise.fractalNoise(u, v, octaves)) * 255.0);
      putPixel(x, y, static_cast<std::uint8_t>(value));  // low 8 bits: 256 and more wrap
      v = v + stepV;
    }
    u = u + stepU;
  }
}

// ---- whole-pixel operators ----

void TextureCanvas::invert() {
  for (std::uint8_t& byte : pixelData) byte = static_cast<std::uint8_t>(255 - byte);
}

void TextureCanvas::adjustHsv(float dHue, float dSat, float dVal) {
  for (std::size_t i = 0; i + 2 < pixelData.size(); i += 3) {
    Hsv hsv = rgbToHsv(pixelData[i], pixelData[i + 1], pixelData[i + 2]);
    hsv.h += dHue;
    hsv.s += dSat;
    hsv.v += dVal;
    RgbInt rgb = hsvToRgb(hsv.h, hsv.s, hsv.v);
    pixelData[i] = static_cast<std::uint8_t>(clampByte(rgb.r));
    pixelData[i + 1] = static_cast<std::uint8_t>(clampByte(rgb.g));
    pixelData[i + 2] = static_cast<std::uint8_t>(clampByte(rgb.b));
  }
}

void TextureCanvas::sineWarp(float freqX, float freqY, float scale, float ampX, float ampY) {
  // Per-column and per-row sines, the same values a per-pixel evaluation gives.
  std::vector<double> sineAlongX(canvasWidth);   // vertical displacement by column
  std::vector<double> sineAlongY(canvasHeight);  // horizontal displacement by row
  for (int x = 0; x < canvasWidth; ++x) sineAlongX[x] = maths::sin(x * static_cast<double>(DEG2RAD) * freqY * scale);
  for (int y = 0; y < canvasHeight; ++y) sineAlongY[y] = maths::sin(y * static_cast<double>(DEG2RAD) * freqX * scale);
  std::vector<std::uint8_t> warped(pixelData.size());
  for (int x = 0; x < canvasWidth; ++x) {
    for (int y = 0; y < canvasHeight; ++y) {
      int sourceY = static_cast<int>(std::ceil(sineAlongX[x] * ampY + y));
      int sourceX = static_cast<int>(std::ceil(sineAlongY[y] * ampX + x));
      for (int k = 0; k < 3; ++k) {
        setChannel(static_cast<std::uint8_t>(k));
        warped[(static_cast<std::size_t>(canvasWidth) * y + x) * 3 + k] = getPixel(sourceX, sourceY);
      }
    }
  }
  pixelData = std::move(warped);
}

// ---- colour helpers ----

float cosineInterpolate(float a, float b, float t) {
  // The weight and the result are stored in single precision, as every value is.
  float d = static_cast<float>((1.0 - maths::cos(static_cast<double>(t) * PI_SINGLE)) * 0.5);
  return static_cast<float>((1.0 - d) * a + static_cast<double>(d) * b);
}

Hsv rgbToHsv(float r, float g, float b) {
  float max = r > g ? r : g;
  if (b > max) max = b;
  float min = r < g ? r : g;
  if (b < min) min = b;
  Hsv out;
  out.v = max;
  out.s = max != 0.0f ? (max - min) / max : 0.0f;
  if (out.s == 0.0f) {
    out.h = -1.0f;  // grey: no hue
    return out;
  }
  const float delta = max - min;
  float h;
  if (r == max) {
    h = (g - b) / delta;
  } else if (g == max) {
    h = static_cast<float>(2.0 + static_cast<double>(b - r) / delta);
  } else {
    h = static_cast<float>(4.0 + static_cast<double>(r - g) / delta);
  }
  h = h * 60.0f;
  while (h < 0.0f) h += 360.0f;
  while (h >= 360.0f) h -= 360.0f;
  out.h = h;
  return out;
}

RgbInt hsvToRgb(float h, float s, float v) {
  while (h < 0.0f) h += 360.0f;
  while (h >= 360.0f) h -= 360.0f;
  if (s == 0.0f) {
    int grey = static_cast<int>(v);
    return RgbInt{grey, grey, grey};
  }
  const float hh = h * (1.0f / 60.0f);
  int sector = static_cast<int>(std::floor(hh));
  const float f = hh - static_cast<float>(sector);
  const float p = static_cast<float>(v * (1.0 - s));
  const float q = static_cast<float>(v * (1.0 - static_cast<double>(s) * f));
  const float t = static_cast<float>(v * (1.0 - s * (1.0 - f)));
  const int vi = static_cast<int>(v);
  const int pi = static_cast<int>(p);
  const int qi = static_cast<int>(q);
  const int ti = static_cast<int>(t);
  switch (sector) {
    case 1:
      return RgbInt{qi, vi, pi};
    case 2:
      return RgbInt{pi, vi, ti};
    case 3:
      return RgbInt{pi, qi, vi};
    case 4:
      return RgbInt{ti, pi, vi};
    case 5:
      return RgbInt{vi, pi, qi};
    // A hue just below 360 can round to hh = 6.0 in single precision: that is
    // sector 0 again (with f = 0, the same colour as the end of sector 5).
    default:
      return RgbInt{vi, ti, pi};
  }
}
