#include "scenes/echo_scene.h"

#include <GL/gl.h>

#include "meshgen/mesh_bank.h"
#include "render/overlay.h"
#include "render/tex_unit_setup.h"
#include "scenes/scene_helpers.h"
#include "sequencer/beat_table.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_bank.h"

using scenes::cosDegrees;
using scenes::sinDegrees;
using scenes::texturedWhite;

namespace {

// Tumbles about a wandering (unnormalised) axis and swings along the view
// axis by up to 35 units.
void swingTransform(float t) {
  glTranslatef(0.0f, 0.0f, -5.0f);
  glRotatef(static_cast<float>(60.0 * t), static_cast<float>(sinDegrees(30.0 * t)),
            static_cast<float>(cosDegrees(40.0 * t)), static_cast<float>(sinDegrees(15.0 * t)));
  glTranslatef(0.0f, 0.0f, static_cast<float>(35.0 * sinDegrees(30.0 * t)));
}

// 40 units away, turning about two fixed axes; lagDegrees holds an echo back.
void turnTransform(float t, float lagDegrees) {
  glTranslatef(0.0f, 0.0f, -40.0f);
  glRotatef(static_cast<float>(80.0 * t - lagDegrees), 1.0f, 0.35f, 0.8f);
  glRotatef(static_cast<float>(60.0 * t - lagDegrees), 0.65f, 1.0f, 0.35f);
}

}  // namespace

float EchoScene::echoAlpha(int i) { return static_cast<float>(0.35 - i / 30.0); }

int EchoScene::render(const FrameInfo& info) {
  const float t = info.sceneTime;
  const TextureBank& textures = show.textures;
  const Mesh& bar = show.meshes[8];
  const Mesh& figure = show.meshes[9];
  TexUnitSetup& units = show.texUnits;

  show.presenter.clearColor = Color4{1.0f, 1.0f, 1.0f, 1.0f};
  setPerspective(60.0f);

  // The big bar, seen partly from inside.
  glPushMatrix();
  glDisable(GL_CULL_FACE);
  swingTransform(t);
  glScalef(10.0f, 10.0f, 10.0f);
  units.useDualSphere(textures[3], textures[5], GL_REPLACE, GL_MODULATE);
  bar.draw(texturedWhite(1.0f));
  units.end();
  glEnable(GL_CULL_FACE);
  glPopMatrix();

  clearDepthBuffer();

  // Sprite cloud on the bar's vertices, added at a quarter of the light spot.
  glPushMatrix();
  swingTransform(t);
  glScalef(8.0f, 8.0f, 8.0f);
  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColor4f(0.0f, 0.0f, 0.0f, 0.25f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  units.useSingle(textures[1], GL_REPLACE);
  const int vertices = bar.vertexCount();
  for (int i = 0; i < vertices; ++i) drawCrossSprite(bar.position(i), 2.0f);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glPopMatrix();
  // Texturing stays on: the next set-up replaces the texture.

  clearDepthBuffer();
  glPushMatrix();
  turnTransform(t, 0.0f);
  units.useSingle(textures[2], GL_REPLACE);
  figure.draw(texturedWhite(1.0f));
  glPopMatrix();

  // Echoes, each 2 degrees further behind, 10 % larger and fainter.
  for (int i = 0; i < ECHO_COUNT; ++i) {
    glPushMatrix();
    turnTransform(t, static_cast<float>(2 * i));
    const float scale = static_cast<float>(1.0 + 0.1 * i);
    glScalef(scale, scale, scale);
    figure.draw(texturedWhite(echoAlpha(i)));
    glPopMatrix();
  }

  units.end();
  set2D();

  if (show.beats.isBeat(info.order, info.row)) {
    fillRect(0.0f, 0.0f, 640.0f, 480.0f, Color4{1.0f, 1.0f, 1.0f, FLASH_ALPHA});
  }
  return 0;
}
