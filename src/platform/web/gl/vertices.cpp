// Vertex processing on the CPU: modelview and projection, sphere-map
// texture coordinates, the texture matrices, then primitive assembly into the
// batch's triangles (lines into quads).
#include <GL/gl.h>

#include <algorithm>

#include "context.h"

namespace platform::web {

namespace {

// Every line takes the current viewport, line width and smooth flag at the time it is submitted.
void addLine(const ClipVertex& from, const ClipVertex& to) {
  context.renderer.batch.addLine(from, to, context.state.viewport, context.state.lineWidth, context.state.lineSmooth);
}

}  // namespace

// Transforms every vertex once into context.renderer.clipped, then assembles triangles or line
// quads according to mode; fromArrays only changes how quads are split.
void submit(GLenum mode, const std::vector<InputVertex>& vertices, bool fromArrays) {
  const std::size_t count = vertices.size();
  if (count == 0) return;
  const Matrix4& modelview = context.state.modelview.top();
  const Matrix4& projection = context.state.projection.top();
  // Sphere-map generation is looked up per unit and per coordinate, so that the normal matrix and
  // sphereMap are computed only when some unit uses them.
  bool sphere[UNITS][2];
  bool anySphere = false;
  for (int unit = 0; unit < UNITS; ++unit) {
    const TextureUnit& u = context.state.units[unit];
    sphere[unit][0] = u.generateS && u.generateModeS == GL_SPHERE_MAP;
    sphere[unit][1] = u.generateT && u.generateModeT == GL_SPHERE_MAP;
    anySphere = anySphere || sphere[unit][0] || sphere[unit][1];
  }
  const std::array<float, 9> normals = anySphere ? normalMatrix(modelview) : std::array<float, 9>{};
  bool textureTransform[UNITS];
  for (int unit = 0; unit < UNITS; ++unit) {
    // An exact comparison with the identity skips the texture transform and the divide by q for
    // units whose matrix is untouched.
    textureTransform[unit] = context.state.textureMatrix[unit].top().m != Matrix4::identity().m;
  }

  auto& out = context.renderer.clipped;
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const InputVertex& in = vertices[i];
    const std::array<float, 4> eye = transform(modelview, in.position);
    ClipVertex& v = out[i];
    v.clip = transform(projection, eye);
    // Colours are clamped to [0, 1] before interpolation; for example, 1.5 becomes 1.
    for (int c = 0; c < 4; ++c) v.color[c] = std::clamp(in.color[c], 0.0f, 1.0f);
    v.texCoords = in.texCoords;
    if (anySphere) {
      // One sphere-map (s, t) per vertex, from its eye position and transformed normal, serves
      // every unit that generates it, replacing only the coordinates that are generated.
      const std::array<float, 2> st = sphereMap(eye, transformNormal(normals, in.normal));
      for (int unit = 0; unit < UNITS; ++unit) {
        if (sphere[unit][0]) v.texCoords[unit * 2] = st[0];
        if (sphere[unit][1]) v.texCoords[unit * 2 + 1] = st[1];
      }
    }
    for (int unit = 0; unit < UNITS; ++unit) {
      if (!textureTransform[unit]) continue;
      const std::array<float, 4> stq = transform(context.state.textureMatrix[unit].top(),
                                                 {v.texCoords[unit * 2], v.texCoords[unit * 2 + 1], 0.0f, 1.0f});
      // Projective divide by q, which is 1 unless the texture matrix has a projective row.
      v.texCoords[unit * 2] = stq[0] / stq[3];
      v.texCoords[unit * 2 + 1] = stq[1] / stq[3];
    }
  }

  switch (mode) {
    case GL_TRIANGLES:
      beginBatchVertices(count);
      // Leftover vertices that do not complete a triangle are dropped: 7 vertices give 2
      // triangles.
      for (std::size_t i = 0; i + 2 < count; i += 3) context.renderer.batch.addTriangle(out[i], out[i + 1], out[i + 2]);
      break;
    case GL_TRIANGLE_STRIP:
      beginBatchVertices(3 * count);
      for (std::size_t i = 0; i + 2 < count; ++i) {
        // Odd triangles swap their first two vertices, so that every triangle in the strip keeps
        // the same winding for culling.
        if (i % 2 == 0)
          context.renderer.batch.addTriangle(out[i], out[i + 1], out[i + 2]);
        else
          context.renderer.batch.addTriangle(out[i + 1], out[i], out[i + 2]);
      }
      break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
      beginBatchVertices(3 * count);
      // A fan or polygon of n vertices becomes n - 2 triangles around out[0]; polygons are treated
      // as convex.
      for (std::size_t i = 1; i + 1 < count; ++i) context.renderer.batch.addTriangle(out[0], out[i], out[i + 1]);
      break;
    case GL_QUADS:
      // Split into triangles along the diagonal Mesa picks, which differs
      // between glBegin / glEnd (0-1-2, 0-2-3) and vertex arrays (0-1-3, 1-2-3);
      // colours and generated coordinates interpolate along that diagonal.
      beginBatchVertices(count / 4 * 6);
      for (std::size_t i = 0; i + 3 < count; i += 4) {
        if (fromArrays) {
          context.renderer.batch.addTriangle(out[i], out[i + 1], out[i + 3]);
          context.renderer.batch.addTriangle(out[i + 1], out[i + 2], out[i + 3]);
        } else {
          context.renderer.batch.addTriangle(out[i], out[i + 1], out[i + 2]);
          context.renderer.batch.addTriangle(out[i], out[i + 2], out[i + 3]);
        }
      }
      break;
    case GL_QUAD_STRIP:
      beginBatchVertices(3 * count);
      for (std::size_t i = 0; i + 3 < count; i += 2) {
        context.renderer.batch.addTriangle(out[i], out[i + 1], out[i + 2]);
        // Each pair of vertices after the first pair closes one quad, as two triangles with
        // consistent winding.
        context.renderer.batch.addTriangle(out[i + 1], out[i + 3], out[i + 2]);
      }
      break;
    case GL_LINES:
      // Each segment becomes a 6-vertex quad, and a pair of vertices yields one segment, so 3 *
      // count is enough; the flag marks the batch as containing lines.
      beginBatchVertices(3 * count, true);
      for (std::size_t i = 0; i + 1 < count; i += 2) addLine(out[i], out[i + 1]);
      break;
    case GL_LINE_STRIP:
      beginBatchVertices(6 * count, true);
      for (std::size_t i = 0; i + 1 < count; ++i) addLine(out[i], out[i + 1]);
      break;
    case GL_LINE_LOOP:
      beginBatchVertices(6 * count, true);
      for (std::size_t i = 0; i + 1 < count; ++i) addLine(out[i], out[i + 1]);
      // The closing segment from the last vertex back to the first; a single vertex draws nothing.
      if (count > 1) addLine(out[count - 1], out[0]);
      break;
    default:
      break;  // points: not part of the subset
  }
}

// Snapshot of the current colour, normal and both units' texture coordinates, as set by glColor,
// glNormal, multiTexCoord2f and the like.
InputVertex currentVertex(float x, float y, float z, float w) {
  InputVertex v;
  v.position = {x, y, z, w};
  v.color = context.state.color;
  v.texCoords = {context.state.units[0].s, context.state.units[0].t, context.state.units[1].s,
                 context.state.units[1].t};
  v.normal = context.state.normal;
  return v;
}

// The vertex at index from the enabled client arrays (floats only).
InputVertex arrayVertex(int index) {
  // Starts from the current state, so attributes whose arrays are disabled keep their current
  // values.
  InputVertex v = currentVertex(0, 0, 0, 1);
  const ClientArray& positions = context.state.vertexArray;
  // element is given the byte size of one float element: size components times 4, and 12 for a
  // normal's three floats.
  const float* p = positions.element(index, positions.size * 4);
  // Components beyond the array's size keep the defaults: size 2 gives z = 0 and w = 1.
  for (int c = 0; c < positions.size && c < 4; ++c) v.position[c] = p[c];
  if (context.state.normalArray.enabled) {
    const float* n = context.state.normalArray.element(index, 12);
    v.normal = {n[0], n[1], n[2]};
  }
  for (int unit = 0; unit < UNITS; ++unit) {
    const ClientArray& tc = context.state.texCoordArray[unit];
    if (!tc.enabled) continue;
    const float* t = tc.element(index, tc.size * 4);
    v.texCoords[unit * 2] = t[0];
    // A one-component array leaves t at 0.
    v.texCoords[unit * 2 + 1] = tc.size > 1 ? t[1] : 0.0f;
  }
  return v;
}

// Drawing from arrays needs an enabled float position array, and every other enabled array must
// also be float with a pointer; otherwise the caller gets false.
bool arraysDrawable() {
  if (!context.state.vertexArray.enabled || context.state.vertexArray.pointer == nullptr ||
      context.state.vertexArray.type != GL_FLOAT)
    return false;
  if (context.state.normalArray.enabled &&
      (context.state.normalArray.pointer == nullptr || context.state.normalArray.type != GL_FLOAT))
    return false;
  for (const ClientArray& tc : context.state.texCoordArray) {
    if (tc.enabled && (tc.pointer == nullptr || tc.type != GL_FLOAT)) return false;
  }
  return true;
}

}  // namespace platform::web
