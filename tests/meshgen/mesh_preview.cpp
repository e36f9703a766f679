// Renders the twelve generated meshes into one 640 x 480 PNG (a 4 x 3 grid of
// 160 x 160 views) for a visual check: hidden-line wireframe over a grey
// solid, each mesh scaled to fit its cell.   mesh_preview OUT.png
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "gl_test_context.h"
#include "meshgen/mesh_recipe.h"
#include "platform/image_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mesh_preview OUT.png\n");
    return 2;
  }
  if (!testsupport::ensureGlContext()) {
    std::fprintf(stderr, "no GL context\n");
    return 1;
  }
  MeshBank bank;
  RandomSource random;
  buildMeshes(bank, random, nullptr);

  testsupport::resetGlState();
  glClearColor(0.1f, 0.1f, 0.15f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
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
  if (!platform::writePng(argv[1], image, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
