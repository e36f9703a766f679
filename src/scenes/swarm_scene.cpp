/*
 * Draws a turning figure from generated mesh 2 as a faint line loop. Additive cross sprites, each
 * drifting on its own sine path, sit at vertices spaced two or more apart. A black full-screen
 * veil on top pulses with time. The wire loop is drawn without depth testing. The sprites are
 * depth-tested but write no depth, and the model matrix is popped before the texture units are
 * released.
 */
#include "scenes/swarm_scene.h"

#include <GL/gl.h>

#include <cmath>

#include "meshgen/mesh_bank.h"
#include "render/overlay.h"
#include "render/tex_unit_setup.h"
#include "scenes/scene_helpers.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_bank.h"

using scenes::cosDegrees;
using scenes::sinDegrees;

namespace {
constexpr int FIGURE_MESH = 2;
constexpr int SPRITE_TEXTURE = 1;
constexpr float SPRITE_HALF = 0.75f;     // half side of a cross sprite, model units
constexpr double DRIFT_AMPLITUDE = 0.5;  // model units per axis
}  // namespace

float SwarmScene::veilAlpha(float t) { return static_cast<float>(std::fabs(sinDegrees(60.0 * t))); }

// For example, i = 0 gives a step of 2. i = 45 gives |2 sin 45°| ≈ 1.41, which truncates to 1, so
// the step is 3.
int SwarmScene::spriteStep(int i) { return 2 + static_cast<int>(std::fabs(2.0 * sinDegrees(i))); }

int SwarmScene::render(const FrameInfo& info) {
  const float t = info.sceneTime;
  const Mesh& figure = show.meshes[FIGURE_MESH];

  show.presenter.clearColor = Color4{0.0f, 0.0f, 0.0f, 0.0f};
  setPerspective(120.0f);

  glPushMatrix();
  // The axis goes to GL unnormalised; GL normalises it.
  glRotatef(static_cast<float>(20.0 * t), static_cast<float>(sinDegrees(20.0 * t)),
            static_cast<float>(sinDegrees(10.0 * t)), static_cast<float>(cosDegrees(30.0 * t)));

  glDisable(GL_DEPTH_TEST);
  // Opacity 1/16 and no depth test: the whole loop shows through itself.
  figure.draw(MeshDrawStyle{true, false, false, Color4{1.0f, 1.0f, 1.0f, 0.0625f}, GL_LINE_LOOP});

  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // With depth writes off, sprites never block one another. Together with the additive blend,
  // their order does not matter.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  show.texUnits.useSingle(show.textures[SPRITE_TEXTURE], GL_REPLACE);
  glColor4f(1.0f, 1.0f, 1.0f, 0.5f);

  const int count = figure.vertexCount();
  for (int i = 0; i < count; i += spriteStep(i)) {
    Vector3 p = figure.position(i);
    // Each axis has its own rate and per-vertex phase, so neighbouring sprites do not move
    // together. The offset stays within ±0.5 units.
    p.x = static_cast<float>(p.x + DRIFT_AMPLITUDE * sinDegrees(10.0 * i + 65.0 * t));
    p.y = static_cast<float>(p.y + DRIFT_AMPLITUDE * cosDegrees(15.0 * i + 70.0 * t));
    p.z = static_cast<float>(p.z + DRIFT_AMPLITUDE * sinDegrees(5.0 * i + 95.0 * t));
    drawCrossSprite(p, SPRITE_HALF);
  }

  glPopMatrix();
  show.texUnits.end();
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);

  set2D();
  // Drawn last, so at full opacity (t = 1.5, 4.5, ...) it hides the whole scene.
  fillRect(0.0f, 0.0f, 640.0f, 480.0f, Color4{0.0f, 0.0f, 0.0f, veilAlpha(t)});
  return 0;
}
