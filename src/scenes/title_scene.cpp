/*
 * Draws the title frame. Generated mesh 0 tumbles with sphere-mapped texture 0 in both units, then
 * a larger black wire copy is drawn on the same transform without depth testing. In 2D on top come
 * three grey outlines, the title in large dots, the right-aligned credit line and a black rule. No
 * state is kept between frames.
 */
#include "scenes/title_scene.h"

#include <GL/gl.h>

#include <string>

#include "meshgen/mesh_bank.h"
#include "render/dot_text.h"
#include "render/overlay.h"
#include "render/tex_unit_setup.h"
#include "scenes/scene_helpers.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_bank.h"

using scenes::cosDegrees;
using scenes::sinDegrees;
using scenes::texturedWhite;

namespace {
constexpr int FIGURE_MESH = 0;
constexpr int FIGURE_TEXTURE = 0;
constexpr Color4 OUTLINE{0.0f, 0.0f, 0.0f, 0.25f};
}  // namespace

int TitleScene::render(const FrameInfo& info) {
  const float t = info.sceneTime;
  const Mesh& figure = show.meshes[FIGURE_MESH];
  const Texture& texture = show.textures[FIGURE_TEXTURE];

  show.presenter.clearColor = Color4{1.0f, 1.0f, 1.0f, 0.0f};
  setPerspective(60.0f);

  glPushMatrix();
  // Moves the figure right of and below the centre of view, 40 units away.
  glTranslatef(13.0f, -8.0f, -40.0f);
  glRotatef(static_cast<float>(60.0 * t), static_cast<float>(sinDegrees(30.0 * t)),
            static_cast<float>(cosDegrees(40.0 * t)), static_cast<float>(sinDegrees(15.0 * t)));
  show.texUnits.useDualSphere(texture, texture, GL_REPLACE, GL_ADD);
  figure.draw(texturedWhite(1.0f));
  show.texUnits.end();

  // Scaling after the solid draw makes the wire copy 1.2 times larger, so it surrounds the solid
  // figure. Turning depth testing off shows every wire line.
  glScalef(1.2f, 1.2f, 1.2f);
  glDisable(GL_DEPTH_TEST);
  figure.draw(MeshDrawStyle{true, false, false, Color4{0.0f, 0.0f, 0.0f, 0.125f}, GL_LINES});
  glPopMatrix();

  set2D();
  drawRect(40.0f, 200.0f, 140.0f, 300.0f, OUTLINE);
  drawRect(400.0f, 100.0f, 600.0f, 280.0f, OUTLINE);
  drawRect(260.0f, 300.0f, 500.0f, 380.0f, OUTLINE);

  TextPrinter& text = show.text;
  text.setColor(0.0f, 0.0f, 0.0f);
  text.setAlpha(1.0f);
  text.setDotSize(4.0f, 4.0f);
  // Both lines are right-aligned on x = 330, the title above the smaller credit line.
  text.print(330.0f, 270.0f, "trance energy", alignRight);
  text.setDotSize(1.0f, 1.0f);
  text.print(330.0f, 290.0f, std::string(CREDIT_LINE), alignRight);

  drawLine(Point2{80.0f, 295.0f}, Point2{600.0f, 295.0f}, Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
  return 0;
}
