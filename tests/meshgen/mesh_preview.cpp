// Renders the twelve generated meshes into one 640 x 480 PNG (a 4 x 3 grid of
// 160 x 160 views) for a visual check: hidden-line wireframe over a grey
// solid, each mesh scaled to fit its cell.
//   mesh_preview OUT.png            the meshes as the recipe builds them
//   mesh_preview OUT.png OBJ_DIR    the meshes read back from mesh-<k>.obj files
//   mesh_preview --dump DIR         writes mesh-0.obj ... mesh-11.obj
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "meshgen/mesh_dump.h"
#include "meshgen/mesh_recipe.h"
#include "platform/image_file.h"

namespace {

// Reads the positions and quads of an OBJ file written by writeObj.
bool readObj(const std::string& path, Mesh& mesh) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    if (tag == "v") {
      Vector3 p;
      fields >> p.x >> p.y >> p.z;
      mesh.positions.push_back(p);
    } else if (tag == "f") {
      Quad quad;
      for (std::uint32_t& index : quad.index) {
        std::string corner;
        fields >> corner;
        index = static_cast<std::uint32_t>(std::stoul(corner)) - 1;  // the v of v/vt/vn
      }
      mesh.faces.push_back(quad);
    }
  }
  return true;
}

// Draws every mesh of bank into its cell: a hidden-line wireframe over a grey
// solid, or the solid with a checker texture at its texture coordinates.
bool renderGrid(const MeshBank& bank, bool textured) {
  testsupport::resetGlState();
  glClearColor(0.1f, 0.1f, 0.15f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  GLuint checker = 0;
  if (textured) {
    std::vector<GLubyte> texels(64 * 64 * 3);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const bool dark = ((x / 32) + (y / 32)) % 2 != 0;  // two checks per unit of u and v
        GLubyte* texel = &texels[static_cast<std::size_t>((y * 64 + x) * 3)];
        texel[0] = dark ? 40 : static_cast<GLubyte>(120 + 2 * x);
        texel[1] = dark ? 40 : static_cast<GLubyte>(120 + 2 * y);
        texel[2] = dark ? 90 : 200;
      }
    }
    glGenTextures(1, &checker);
    glBindTexture(GL_TEXTURE_2D, checker);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  for (int k = 0; k < bank.size(); ++k) {
    const Mesh& mesh = bank[k];
    double reach = 0;
    for (const Vector3& p : mesh.positions) reach = std::max(reach, p.length());
    // Row 0 of the grid at the top of the picture.
    glViewport((k % 4) * 160, 480 - 160 - (k / 4) * 160, 160, 160);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double half = reach * 1.05;
    glOrtho(-half, half, -half, half, -2 * half, 2 * half);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(25, 1, 0, 0);
    glRotatef(-35, 0, 1, 0);

    if (textured) {
      mesh.draw(MeshDrawStyle{false, true, false, {1, 1, 1, 1}, GL_QUADS});
      continue;
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    mesh.draw(MeshDrawStyle{false, false, false, {0.35f, 0.35f, 0.4f, 1}, GL_QUADS});
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    mesh.draw(MeshDrawStyle{false, false, false, {0.9f, 0.9f, 0.6f, 1}, GL_QUADS});
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  glFinish();
  if (checker) glDeleteTextures(1, &checker);
  return glGetError() == GL_NO_ERROR;
}

// Writes the 640 x 480 back buffer to a PNG file.
bool save(const std::string& path) {
  platform::Image image;
  image.width = 640;
  image.height = 480;
  image.channels = 3;
  image.pixels.resize(640 * 480 * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
  // GL rows run bottom-up; PNG rows top-down.
  for (int y = 0; y < 240; ++y) {
    std::swap_ranges(image.pixels.begin() + y * 640 * 3, image.pixels.begin() + (y + 1) * 640 * 3,
                     image.pixels.begin() + (479 - y) * 640 * 3);
  }
  std::string error;
  if (!platform::writePng(path, image, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: mesh_preview OUT.png [OBJ_DIR] | mesh_preview --dump DIR\n");
    return 2;
  }
  MeshBank bank;
  RandomSource random;
  if (argc == 3 && std::string(argv[1]) == "--dump") {
    buildMeshes(bank, random, nullptr);
    std::string error;
    if (!dumpMeshes(argv[2], bank, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (argc == 3) {
    for (int k = 0; k < 12; ++k) {
      Mesh mesh;
      const std::string path = std::string(argv[2]) + "/mesh-" + std::to_string(k) + ".obj";
      if (!readObj(path, mesh)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
      }
      bank.append(mesh);
    }
  } else {
    buildMeshes(bank, random, nullptr);
  }
  if (!testsupport::ensureGlContext()) {
    std::fprintf(stderr, "no GL context\n");
    return 1;
  }

  if (!renderGrid(bank, false) || !save(argv[1])) return 1;
  // Built meshes also carry texture coordinates: a second picture shows them
  // through a checker texture.
  if (argc == 2 && (!renderGrid(bank, true) || !save(std::string(argv[1]) + ".textured.png"))) return 1;
  return 0;
}
