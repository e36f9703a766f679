// Mesh drawing with client-side vertex arrays: the only GL code of the mesh generator.
#include "meshgen/mesh.h"

#include <cassert>
#include <vector>

#include "render/lines.h"
#include "render/picture.h"

void Mesh::draw(const MeshDrawStyle& style) const {
  // Translucent colour and line mode share one path: blending on, depth writes and culling off,
  // undone after the draw.
  const bool blended = style.color.a < 1.0f || style.lineMode;
  const GLfloat color[4] = {style.color.r, style.color.g, style.color.b, style.color.a};
  // Four indices per quad, read by every primitive: for a 6-face box, 24 indices give 12 segments
  // as GL_LINES or 8 triangles as GL_TRIANGLES.
  const GLsizei indexCount = 4 * faceCount();
  // OpenGL reads one normal and one texture coordinate per vertex a face uses.
  assert(!style.normals || vertexNormals.size() >= positions.size());
  assert(!style.textured || texCoords.size() >= positions.size());

  glEnableClientState(GL_VERTEX_ARRAY);
  if (style.normals) glEnableClientState(GL_NORMAL_ARRAY);
  if (style.textured) {
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  if (blended) {
    glEnable(GL_BLEND);
    glColor4fv(color);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
  }

  // The pointers reach into the vectors' storage and are read by the draw call below, so nothing
  // may resize the vectors in between.
  glVertexPointer(3, GL_FLOAT, 0, positions.data());
  if (style.textured) glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
  if (style.normals) glNormalPointer(GL_FLOAT, 0, vertexNormals.data());

  if (style.lineMode) {
    glEnable(GL_LINE_SMOOTH);
    setLineWidth(1.0f);  // one pixel of the 640 x 480 picture
    const bool lines =
        style.primitive == GL_LINES || style.primitive == GL_LINE_STRIP || style.primitive == GL_LINE_LOOP;
    // Primitives other than lines (triangles, quads) always take glDrawElements; lines fall back
    // to quads only when lineWidthFits says no.
    if (!lines || lineWidthFits()) {
      glDrawElements(style.primitive, indexCount, GL_UNSIGNED_INT, faces.data());
    } else {
      // Wider than the GL draws lines: the same vertices, as quads.
      std::vector<LineVertex> vertices;
      // One vertex per index in face order, so drawLineQuads reads the same primitive sequence
      // glDrawElements would have.
      vertices.reserve(static_cast<std::size_t>(indexCount));
      for (const Quad& face : faces) {
        for (std::uint32_t index : face.index) {
          const Vector3& p = positions[index];
          vertices.push_back(LineVertex{p.x, p.y, p.z, color[0], color[1], color[2], color[3]});
        }
      }
      drawLineQuads(style.primitive, vertices.data(), vertices.size());
    }
    glDisable(GL_LINE_SMOOTH);
  } else {
    glColor4fv(color);
    glDrawElements(style.primitive, indexCount, GL_UNSIGNED_INT, faces.data());
  }

  // Sets fixed values instead of restoring the earlier ones: culling ends on even if the caller
  // had it off.
  if (blended) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  if (style.normals) glDisableClientState(GL_NORMAL_ARRAY);
  if (style.textured) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
