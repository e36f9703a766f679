// Helpers every scene shares: the degree sine and cosine the scenes animate
// with, the textured white mesh style, and the GL name of generated texture 1.
// Angles are in degrees, converted with the program's single-precision DEG2RAD
// promoted to double; the sine and cosine are evaluated in double precision.
#pragma once

#include <GL/gl.h>

#include <cmath>

#include "maths/maths.h"
#include "meshgen/mesh.h"
#include "render/vector3.h"

namespace scenes {

// sin(degrees * DEG2RAD) in double precision, degrees already evaluated in double.
inline double sinDegrees(double degrees) { return maths::sin(degrees * static_cast<double>(DEG2RAD)); }
// cos(degrees * DEG2RAD) in double precision, degrees already evaluated in double.
inline double cosDegrees(double degrees) { return maths::cos(degrees * static_cast<double>(DEG2RAD)); }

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

}  // namespace scenes
