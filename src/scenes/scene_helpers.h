// Helpers shared by the last five scenes: the degree sine and cosine every
// scene animates with, and the textured white mesh style most of them draw.
// Angles are in degrees; the conversion is the program's single-precision DEG2RAD.
#pragma once

#include <GL/gl.h>

#include <cmath>

#include "meshgen/mesh.h"
#include "render/vector3.h"

namespace latescenes {

// sin(degrees * DEG2RAD) in double precision.
inline double sinDegrees(double degrees) { return std::sin(degrees * static_cast<double>(DEG2RAD)); }
// cos(degrees * DEG2RAD) in double precision.
inline double cosDegrees(double degrees) { return std::cos(degrees * static_cast<double>(DEG2RAD)); }

// Textured, with normals (for sphere-map generation), solid quads, white with
// the given opacity (below 1 the draw blends and leaves depth writes alone).
inline MeshDrawStyle texturedWhite(float alpha) {
  MeshDrawStyle style;
  style.lineMode = false;
  style.textured = true;
  style.normals = true;
  style.color = Color4{1.0f, 1.0f, 1.0f, alpha};
  style.primitive = GL_QUADS;
  return style;
}

// The texture object of generated texture 1. The particle systems take a raw
// GL name, and the generated textures are the first texture objects the
// program creates (names 1, 2, 3 ... in generation order), so name 2 is it.
inline constexpr GLuint GENERATED_TEXTURE_1_NAME = 2;

}  // namespace latescenes
