// An indexed quad mesh in contiguous arrays that OpenGL draws directly as
// client-side vertex arrays, with the box builder and the modifiers that turn
// the box into the generated shapes. Only draw() touches OpenGL.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "render/random_source.h"
#include "render/vector3.h"

// Four vertex indices in drawing order.
struct Quad {
  std::uint32_t index[4] = {0, 0, 0, 0};
};

struct TexCoord {
  float u = 0.0f;
  float v = 0.0f;
};

// The arrays go to OpenGL as they are: three floats per position and normal,
// two per texture coordinate, four 32-bit indices per face.
static_assert(sizeof(Vector3) == 3 * sizeof(float), "positions must be tightly packed");
static_assert(sizeof(TexCoord) == 2 * sizeof(float), "texture coordinates must be tightly packed");
static_assert(sizeof(Quad) == 4 * sizeof(std::uint32_t), "faces must be tightly packed");

// How draw() sends a mesh. Passed by value.
struct MeshDrawStyle {
  bool lineMode = false;                 // smooth 1-pixel lines, blended, no depth writes, no culling
  bool textured = false;                 // enable GL_TEXTURE_2D and send texCoords
  bool normals = false;                  // send vertexNormals (for normal-based texture-coordinate generation)
  Color4 color{1.0f, 1.0f, 1.0f, 1.0f};  // alpha below 1 switches blending on
  // GL_QUADS for solid meshes; GL_LINES, GL_LINE_LOOP, GL_LINE_STRIP and
  // GL_TRIANGLES read the same index list their own way.
  GLenum primitive = GL_QUADS;
};

// Arithmetic convention of every builder and modifier: values are stored in
// single precision, expressions are evaluated in double precision and rounded
// once when stored. The weld merges only vertices with identical coordinates,
// so these rounding rules decide the vertex counts.
class Mesh {
 public:
  // Invariants: every face index < positions.size(); once computeNormals has
  // run, vertexNormals is index-parallel to positions and faceNormals to faces
  // (extrudeFace keeps them so by appending zero vectors); texCoords is
  // index-parallel to positions once mapTexCoords has run.
  int segments = 0;  // subdivisions per box edge of the last buildBox
  std::vector<Vector3> positions;
  std::vector<Vector3> vertexNormals;
  std::vector<Vector3> faceNormals;
  std::vector<Quad> faces;
  std::vector<TexCoord> texCoords;
  int axisMode = 0;  // 0..6, see setAxis
  Vector3 axis;      // reference direction of the angle-based deformers

  int vertexCount() const { return static_cast<int>(positions.size()); }
  int faceCount() const { return static_cast<int>(faces.size()); }
  // Copy of position i, or (0, 0, 0) when i is out of range.
  Vector3 position(int i) const;
  // Copy of vertex normal i, or (0, 0, 0) when i is out of range.
  Vector3 normal(int i) const;

  // Draws all faces with the current matrices and texture-unit state, with one
  // glDrawElements over 4 * faceCount indices. Leaves GL_TEXTURE_2D enabled
  // after a textured draw and disabled otherwise; a blended draw (alpha < 1 or
  // lineMode) ends with blending off, depth writes on and culling on.
  void draw(const MeshDrawStyle& style) const;

  // --- Box primitive, normals, texture mapping ---

  // Replaces the arrays by a box of the given size centred on the origin,
  // every side a segments x segments grid (segments >= 1), welded into one
  // surface. Vertices 0..7 are the corners; axisMode and axis are kept.
  void buildBox(float sizeX, float sizeY, float sizeZ, int segmentCount);
  // Face normal = normalized cross(p1 - p0, p2 - p1) of the first three
  // indices; vertex normal = the normalized position (direction from the
  // origin). Overwrites existing normals in place, fills empty arrays.
  void computeNormals();
  // Appends vertexCount (0, 0) entries, then gives every vertex a face uses
  // (scaleU * normal.x + 1, scaleV * normal.y + 1).
  void mapTexCoords(float scaleU, float scaleV);

  // --- Modifiers ---

  // Mode 0..6 selects the components offsetVertex/scaleVertex change and the
  // axis: 0 x (1,0,0), 1 y (0,1,0), 2 z (0,0,1), 3 xy (1,1,0), 4 xz (1,0,1),
  // 5 yz (0,1,1), 6 xyz (1,1,1). Any other mode is stored, keeps the axis and
  // makes those two change nothing.
  void setAxis(int mode);
  // Adds the selected components of offset to position i (if i is in range).
  void offsetVertex(int i, const Vector3& offset);
  // Multiplies the selected components of position i by factors (if in range).
  void scaleVertex(int i, const Vector3& factors);
  // Angle in degrees (0..180) between v and reference; the reference need not
  // be unit length. A zero vector gives 0.
  static float angleToAxis(const Vector3& v, const Vector3& reference);
  // Moves every vertex to the distance vertex 0 had from the origin, times
  // (fx, fy, fz) per axis, in the selected components.
  void spherify(float fx, float fy, float fz);
  // Adds amplitude * sin(angle * frequency) to every selected component,
  // angle = the vertex direction's angle to axis in degrees.
  void angularSineOffset(float amplitude, float frequency);
  // Moves every vertex along its own direction by amplitude * sin(angle + phase)
  // (phase in degrees), in the selected components.
  void angularSinePush(float amplitude, float phaseDegrees);
  // As angularSinePush with amplitude * tan(sin(angle * frequency)).
  void angularTanPush(float amplitude, float frequency);
  // Moves the four vertices of face f by distance along its face normal.
  // Nothing happens without faces, without face normals or with f out of range.
  void pushFace(int f, float distance);
  // Replaces face f by a cap moved by distance along its normal, joined by
  // four side faces. Adds 4 vertices and 4 faces, with zero normals until the
  // next computeNormals. Same guard as pushFace.
  void extrudeFace(int f, float distance);
  // Centres the bounding box on the origin. Does nothing on an empty mesh.
  void center();
  // Adds (rand() % 100) * 0.01 * amount to all three components of every
  // vertex normal: one draw per normal, 0 .. 0.99 * amount.
  void jitterNormals(float amount, RandomSource& random);

 private:
  // Moves every vertex along its own direction from the origin by
  // amountAtAngle(angle to axis in degrees), in the selected components.
  template <typename AmountAtAngle>
  void pushAlongDirection(AmountAtAngle amountAtAngle);
  // Merges vertices with identical coordinates into their first occurrence.
  void weld();
};
