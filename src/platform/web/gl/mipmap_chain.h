// The mipmap chain gluBuild2DMipmaps uploads, computed here so the web build
// gives the same texels as GLU on the native build: level 0 is the image,
// every next level halves each side that is larger than 1 (a 2x2 box mean
// rounded to nearest, or a pair mean truncated where one side is already 1),
// down to 1x1. Plain CPU code.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::web {

struct MipLevel {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // tightly packed, `components` bytes per pixel
};

// Level 0 and every smaller level of a width x height image with components
// bytes per pixel (tightly packed). Sides that are not powers of two are
// first scaled to the power of two GLU picks (see mipmapBaseSize).
std::vector<MipLevel> buildMipmapChain(int width, int height, int components, const std::uint8_t* pixels);

// The power of two GLU scales a side to: the nearest one, where a side of
// three quarters of a power of two or more goes up (3 -> 4, 5 -> 4, 6 -> 8),
// no larger than maximumSize.
int mipmapBaseSize(int side, int maximumSize);

// One level down from (width, height): each side halved unless it is 1.
MipLevel halveLevel(const MipLevel& level, int components);

// Resamples an image to another size with box filtering (each destination
// texel is the area-weighted mean of the source texels it covers).
MipLevel scaleImage(const MipLevel& level, int components, int width, int height);

}  // namespace platform::web
