/*
 * Draws the credits scene each frame from scene time. On a white clear it draws 2D line work, then
 * the figure mesh in three passes, then a spike and a cross sprite at every seventh vertex, and
 * finally right-aligned captions and a grid strip. The figure placement is applied twice, once for
 * the mesh passes and once for the spikes, because the first push/pop discards it. All GL state
 * changed for the spikes is restored before the captions.
 */
#include "scenes/credits_scene.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "maths/maths.h"
#include "meshgen/mesh_bank.h"
#include "render/dot_text.h"
#include "render/lines.h"
#include "render/overlay.h"
#include "render/tex_unit_setup.h"
#include "scenes/scene_helpers.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_bank.h"

namespace {
constexpr int FIGURE_MESH = 1;
constexpr int SPRITE_TEXTURE = 1;
constexpr int FIGURE_TEXTURE = 2;
constexpr int SPIKE_VERTEX_STEP = 7;
constexpr float SPIKE_LENGTH = 20.0f;  // the spike ends at 20 times the normal itself
constexpr double SPRITE_OFFSET = 1.5;  // sprite centre = position + 1.5 * normal
constexpr float SPRITE_HALF = 1.5f;
constexpr Color4 FAINT{0.0f, 0.0f, 0.0f, 0.0625f};
constexpr Color4 GREY{0.0f, 0.0f, 0.0f, 0.25f};
constexpr const char* REPEATED_LINE = "   eu      ";

// The figure's placement, used for the mesh passes and again for the spikes.
void placeFigure(float t) {
  glTranslatef(-11.0f, 5.0f, -20.0f);
  glRotatef(30.0f, 1.0f, 0.0f, 0.0f);
  glRotatef(static_cast<float>(40.0 * t), 0.2f, 1.0f, 0.5f);
}
}  // namespace

float CreditsScene::fanLineEnd(int k, float t) {
  // The integer k² is added directly in radians after the degree conversion. The sine keeps the
  // end between 160 and 640; for example k = 0 at t = 0 gives 400.
  return static_cast<float>(400.0 + 240.0 * maths::sin(k * k + 20.0 * t * static_cast<double>(DEG2RAD)));
}

int CreditsScene::render(const FrameInfo& info) {
  const float t = info.sceneTime;
  const Mesh& figure = show.meshes[FIGURE_MESH];

  // The background is white with alpha 0, while the other scenes clear with alpha 1.
  show.presenter.clearColor = Color4{1.0f, 1.0f, 1.0f, 0.0f};
  set2D();

  // Line-work behind the figure.
  drawGrid(0.0f, 100.0f, 640.0f, 120.0f, 64, 2, FAINT);
  // k steps by 3, giving ten one-pixel lines at y = 120, 123, ..., 147.
  for (int k = 0; k < 3 * FAN_LINES; k += 3) {
    const float y = static_cast<float>(120 + k);
    drawLine(Point2{0.0f, y}, Point2{fanLineEnd(k, t), y}, GREY, 1.0f);
  }
  for (int k = 0; k <= 9; ++k) {
    // Full circles centred at (80, 140) with radii 80 + k², from 80 to 161.
    drawArc(80.0f, 140.0f, static_cast<float>(80 + k * k), -90.0f, 270.0f, GREY, 6, 1.0f);
  }
  for (int k = 0; k <= 5; ++k) {
    // A second family around the same centre with radii 200 + k³, from 200 to 325.
    drawArc(80.0f, 140.0f, static_cast<float>(200 + k * k * k), -90.0f, 270.0f, GREY, 6, 1.0f);
  }

  // The figure: solid, a larger translucent copy (its quad indices read as
  // triangles), and a wire strip through all indices.
  setPerspective(60.0f);
  glPushMatrix();
  placeFigure(t);
  // The texture stays bound through all three passes until end() is called after the wire strip.
  show.texUnits.useSingle(show.textures[FIGURE_TEXTURE], GL_REPLACE);
  figure.draw(scenes::texturedWhite(1.0f));
  // The scale comes after the solid draw, so only the translucent copy and the wire strip are 3.5
  // times larger.
  glScalef(3.5f, 3.5f, 3.5f);
  figure.draw(MeshDrawStyle{false, true, true, Color4{1.0f, 1.0f, 1.0f, 0.25f}, GL_TRIANGLES});
  // Depth testing is turned off so the wire strip shows through the solid figure; it is turned
  // back on before the spikes.
  glDisable(GL_DEPTH_TEST);
  figure.draw(MeshDrawStyle{true, false, false, Color4{0.0f, 0.0f, 0.0f, 0.125f}, GL_LINE_STRIP});
  glEnable(GL_DEPTH_TEST);
  show.texUnits.end();
  glPopMatrix();

  // Spikes and sprites from every seventh vertex.
  glPushMatrix();
  // The transform is rebuilt without the 3.5 scale, so the spikes start on the unscaled surface.
  placeFigure(t);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  // With depth writes off, spikes and sprites do not hide one another; depth writes are turned
  // back on after the loop.
  glDepthMask(GL_FALSE);
  glEnable(GL_LINE_SMOOTH);
  const Texture& spriteTexture = show.textures[SPRITE_TEXTURE];
  const int count = figure.vertexCount();
  // The spikes keep the line width the figure's wireframe set.
  const bool spikesFit = lineWidthFits();
  // Only vertices 0, 7, 14, ... are used; a 30-vertex mesh, for example, gives spikes at 0, 7, 14,
  // 21 and 28.
  for (int i = 0; i < count; i += SPIKE_VERTEX_STEP) {
    const Vector3 p = figure.position(i);
    const Vector3 n = figure.normal(i);

    // The blend function is reset on every pass through the loop because the sprite below switches
    // it to additive.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (spikesFit) {
      glBegin(GL_LINES);
      glColor4f(1.0f, 0.0f, 0.0f, 0.4f);
      glVertex3f(p.x, p.y, p.z);
      glColor4f(1.0f, 1.0f, 0.0f, 0.1f);
      glVertex3f(SPIKE_LENGTH * n.x, SPIKE_LENGTH * n.y, SPIKE_LENGTH * n.z);
      glEnd();
    } else {
      // This path draws the same red-to-yellow endpoints as the immediate-mode branch, but through
      // drawLineQuads.
      const LineVertex spike[2] = {
          {p.x, p.y, p.z, 1.0f, 0.0f, 0.0f, 0.4f},
          {SPIKE_LENGTH * n.x, SPIKE_LENGTH * n.y, SPIKE_LENGTH * n.z, 1.0f, 1.0f, 0.0f, 0.1f}};
      drawLineQuads(GL_LINES, spike, 2);
    }

    // The sum is formed in double and rounded once; for example p.x = 2 and n.x = 1 give 3.5.
    const Vector3 s(static_cast<float>(p.x + SPRITE_OFFSET * n.x), static_cast<float>(p.y + SPRITE_OFFSET * n.y),
                    static_cast<float>(p.z + SPRITE_OFFSET * n.z));
    // The sprite texture is bound per sprite and released afterwards, so the next spike line is
    // drawn untextured.
    show.texUnits.useSingle(spriteTexture, GL_REPLACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    drawCrossSprite(s, SPRITE_HALF);
    show.texUnits.end();
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_LINE_SMOOTH);
  glPopMatrix();

  // Captions, right-aligned.
  set2D();
  TextPrinter& text = show.text;
  text.setColor(0.0f, 0.0f, 0.0f);
  text.setAlpha(1.0f);
  text.setDotSize(6.0f, 6.0f);
  // Both titles end at the right edge, x = 640; their trailing spaces move the visible letters
  // inward.
  text.print(640.0f, 120.0f, " quorvalentis", alignRight);
  text.setDotSize(4.0f, 4.0f);
  text.print(640.0f, 145.0f, "  vexmor     ", alignRight);
  text.setAlpha(0.5f);
  text.setDotSize(1.0f, 1.0f);
  // The names are printed at y = 170, 180 and 190, and the repeated lines below fill y = 200 to
  // 290.
  float y = 170.0f;
  for (std::string_view name : NAMES) {
    text.print(500.0f, y, std::string(name), alignRight);
    y += 10.0f;
  }
  for (int line = 0; line < 10; ++line) {
    text.print(500.0f, static_cast<float>(200 + 10 * line), REPEATED_LINE, alignRight);
  }

  drawGrid(400.0f, 310.0f, 640.0f, 330.0f, 24, 2, FAINT);
  return 0;
}
