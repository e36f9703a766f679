/*
 * Draws the deja-vu scene. init stores four anchor points in the point storage inherited from
 * PointArrayScene, and render reads them through anchors(), so init must run first. Each frame
 * draws a wide-lens backdrop, clears depth, then draws the centre figure and a small figure at
 * each anchor. Hermite sprite curves run from each anchor to the orbit origin, and a 2D white
 * frame with captions and a number column is drawn last.
 */
#include "scenes/deja_vu_scene.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "maths/maths.h"
#include "meshgen/mesh_bank.h"
#include "render/dot_text.h"
#include "render/hermite_curve.h"
#include "render/overlay.h"
#include "render/tex_unit_setup.h"
#include "scenes/scene_helpers.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_bank.h"

using scenes::cosDegrees;
using scenes::sinDegrees;

namespace {
constexpr int FRAME_MESH = 0;   // the small figures' wire
constexpr int FIGURE_MESH = 6;  // centre figure and its small copies
constexpr int BACKDROP_MESH = 7;
constexpr int FIGURE_REFLECTION_TEXTURE = 0;
constexpr int SPRITE_TEXTURE = 1;
constexpr int BACKDROP_TEXTURE = 4;
constexpr int FIGURE_TEXTURE = 5;
constexpr int CURVE_SPRITES = 20;  // u = 0, 0.05, ..., 0.95; u = 1 is never drawn
constexpr float CURVE_SPRITE_HALF = 3.0f;
constexpr float FAR_DISTANCE = 200.0f;

constexpr Color4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color4 GREY{0.0f, 0.0f, 0.0f, 0.25f};
constexpr Color4 BAR{0.0f, 0.0f, 0.0f, 0.5f};

// Built once, when the file's statics are initialised, and shared by every draw in this scene.
const MeshDrawStyle SOLID_WHITE = scenes::texturedWhite(1.0f);
const MeshDrawStyle DARK_WIRE{true, false, false, Color4{0.0f, 0.0f, 0.0f, 0.125f}, GL_LINES};

// Places the small figures and the curves on the tilted orbit.
void orbitTransform(float t) {
  // The small figures and the curves share this transform, so each curve starts exactly at its
  // figure's anchor. The same translation also places the centre figure, so every curve ends
  // there.
  glTranslatef(-10.0f, 0.0f, -50.0f);
  glRotatef(static_cast<float>(50.0 * t), 0.0f, 1.0f, 0.5f);
}

// Radians of a degree rate at t seconds, plus k radians added after the conversion.
double phase(double degreesPerSecond, float t, int k) {
  // Example: 40 degrees per second at t = 1 with k = 2 gives about 0.698 + 2 = 2.698 radians.
  return degreesPerSecond * t * static_cast<double>(DEG2RAD) + k;
}
}  // namespace

int DejaVuScene::init() {
  // The storage is sized first, because the anchors are then written by index 0..3.
  allocatePoints(ANCHOR_COUNT);
  std::vector<Vector3>& anchor = points();
  anchor[0] = Vector3(0.0f, 0.0f, -20.0f);
  anchor[1] = Vector3(0.0f, 0.0f, 20.0f);
  anchor[2] = Vector3(0.0f, 0.0f, 0.0f);
  anchor[3] = Vector3(20.0f, 0.0f, 0.0f);
  return 0;
}

std::array<float, DejaVuScene::SQUARE_COUNT> DejaVuScene::squareJitter() {
  std::array<float, SQUARE_COUNT> jitter{};
  float v = 0.0f;
  for (int square = 0; square < SQUARE_COUNT; ++square) {
    // The cube is formed in 64-bit integers so it stays exact before it is converted to double.
    const long long x = 140 + 40 * square;
    const double cube = static_cast<double>(x * x * x);  // exact: at most 1.25e8
    // v is squared from the previous square's float value, so each offset depends on every earlier
    // one. The values are identical every frame.
    v = static_cast<float>(8.0 * maths::sin(cube + static_cast<double>(v) * v));
    jitter[static_cast<std::size_t>(square)] = v;
  }
  return jitter;
}

std::string DejaVuScene::numberLine(int y, float t) {
  char line[64];
  // The magnitude is at most y + 30 = 440 for y = 410, so the "%.2f v" text fits easily in 64
  // characters.
  const double value = (y + 30.0) * maths::sin(t * static_cast<double>(DEG2RAD) + y);
  std::snprintf(line, sizeof line, "%.2f v", value);
  return line;
}

int DejaVuScene::render(const FrameInfo& info) {
  const float t = info.sceneTime;
  const Mesh& figure = show.meshes[FIGURE_MESH];
  const Texture& figureTexture = show.textures[FIGURE_TEXTURE];
  const Texture& reflection = show.textures[FIGURE_REFLECTION_TEXTURE];
  const std::vector<Vector3>& anchor = anchors();

  show.presenter.clearColor = Color4{1.0f, 1.0f, 1.0f, 1.0f};

  // Backdrop, seen with a wide lens; its depth is thrown away afterwards.
  setPerspective(120.0f);
  glPushMatrix();
  // Culling is turned off so the backdrop's faces turned away from the eye are still drawn.
  glDisable(GL_CULL_FACE);
  glRotatef(static_cast<float>(30.0 * t), 0.3f, 0.6f, 1.0f);
  glScalef(3.0f, 3.0f, 3.0f);
  const Texture& backdropTexture = show.textures[BACKDROP_TEXTURE];
  show.texUnits.useDualSphere(backdropTexture, backdropTexture, GL_REPLACE, GL_MODULATE);
  show.meshes[BACKDROP_MESH].draw(SOLID_WHITE);
  show.texUnits.end();
  glPopMatrix();
  // The backdrop's depth is cleared so it can never hide the figures drawn after it.
  clearDepthBuffer();

  // This set-up still uses the far distance in force before the call; every
  // later one (here and in the later scenes) uses 200.
  setPerspective(60.0f);
  setFarPlane(FAR_DISTANCE);

  glPushMatrix();
  // This is the same translation as orbitTransform, so the centre figure sits where the curves
  // end.
  glTranslatef(-10.0f, 0.0f, -50.0f);
  glRotatef(static_cast<float>(30.0 * t), 0.3f, 0.6f, 1.0f);
  glScalef(2.0f, 2.0f, 2.0f);
  show.texUnits.useDualSphere(figureTexture, reflection, GL_REPLACE, GL_ADD);
  figure.draw(SOLID_WHITE);
  show.texUnits.end();
  glPopMatrix();

  // The tumble axis is computed once per frame, and all four small figures share it.
  const float tumbleX = static_cast<float>(sinDegrees(30.0 * t));
  const float tumbleY = static_cast<float>(cosDegrees(40.0 * t));
  const float tumbleZ = static_cast<float>(sinDegrees(15.0 * t));
  for (const Vector3& p : anchor) {
    glPushMatrix();
    orbitTransform(t);
    glTranslatef(p.x, p.y, p.z);
    glRotatef(static_cast<float>(-60.0 * t), tumbleX, tumbleY, tumbleZ);
    glScalef(0.25f, 0.25f, 0.25f);
    show.texUnits.useDualSphere(figureTexture, reflection, GL_REPLACE, GL_ADD);
    figure.draw(SOLID_WHITE);
    show.texUnits.end();
    // The wire mesh is drawn after end(), so it is untextured.
    show.meshes[FRAME_MESH].draw(DARK_WIRE);
    glPopMatrix();
  }

  // Sprite curves from each small figure into the centre.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  // Depth testing is turned off so the additive sprites draw over the figures whatever their
  // depth.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
  const Texture& spriteTexture = show.textures[SPRITE_TEXTURE];
  for (std::size_t index = 0; index < anchor.size(); ++index) {
    const int k = static_cast<int>(index);
    glPushMatrix();
    orbitTransform(t);
    HermiteCurve curve;
    // The end point is the origin of the orbit frame, which is where the centre figure sits.
    curve.setEnds(anchor[index], Vector3(0.0f, 0.0f, 0.0f));
    // The tangents swing with time, and k shifts every phase by one radian per curve, so the four
    // curves differ.
    curve.setTangents(Vector3(static_cast<float>(55.0 * maths::sin(phase(40.0, t, k))),
                              static_cast<float>(60.0 * maths::cos(phase(15.0, t, k))),
                              static_cast<float>(55.0 * maths::sin(phase(20.0, t, k)))),
                      Vector3(static_cast<float>(60.0 * maths::cos(phase(50.0, t, k))),
                              static_cast<float>(75.0 * maths::sin(phase(20.0, t, k))),
                              static_cast<float>(50.0 * maths::sin(phase(35.0, t, k)))));
    show.texUnits.useSingle(spriteTexture, GL_REPLACE);
    for (int s = 0; s < 5 * CURVE_SPRITES; s += 5) {
      drawCrossSprite(curve.evaluate(static_cast<float>(s * 0.01)), CURVE_SPRITE_HALF);
    }
    show.texUnits.end();
    glPopMatrix();
  }
  glDisable(GL_BLEND);

  // The white frame.
  set2D();
  for (int k = 1; k <= 5; ++k) {
    // Rings of radius 151, 158, 177, 214 and 275 around (200, 240).
    drawArc(200.0f, 240.0f, static_cast<float>(150 + k * k * k), 0.0f, 360.0f, WHITE, 6, 1.0f);
  }
  // A solid white ring between radius 450 and 510 around the same centre.
  drawArcBand(200.0f, 240.0f, 510.0f, 450.0f, 0.0f, 360.0f, WHITE, 5.0f);
  const std::array<float, SQUARE_COUNT> jitter = squareJitter();
  for (int square = 0; square < SQUARE_COUNT; ++square) {
    const float x = static_cast<float>(140 + 40 * square);
    const float v = jitter[static_cast<std::size_t>(square)];
    // Each square is 40 units wide and moved up or down by its jitter, which lies in -8..8.
    fillRect(x, 420.0f + v, x + 40.0f, 460.0f + v, WHITE);
  }

  TextPrinter& text = show.text;
  text.setColor(0.0f, 0.0f, 0.0f);
  text.setAlpha(1.0f);
  text.setDotSize(5.0f, 5.0f);
  text.print(530.0f, 420.0f, "deja vu 2005 ", alignRight);
  text.setDotSize(1.0f, 1.0f);
  text.print(530.0f, 444.0f, std::string(48, ' ') + "deja vu 2005 ", alignRight);
  text.print(530.0f, 449.0f, "acolo unde nimeni nu viseaza... e posibil", alignRight);
  text.setAlpha(0.25f);
  for (int line = 0; line < NUMBER_LINE_COUNT; ++line) {
    // The lines sit at y = 150, 160, ..., 410, and each value changes with t.
    const int y = 150 + 10 * line;
    text.print(500.0f, static_cast<float>(y), numberLine(y, t), alignRight);
  }

  // x = 140, 143, ..., 239 gives 34 bars, each 2 units wide with a 1-unit gap.
  for (int x = 140; x <= 239; x += 3) {
    fillRect(static_cast<float>(x), 448.0f, static_cast<float>(x + 2), 480.0f, BAR);
  }
  // The small circle moves around (400, 100) within ±90 by ±40; its vertical rate is twice its
  // horizontal rate, so it traces a figure-of-eight.
  drawArc(static_cast<float>(400.0 + 90.0 * cosDegrees(30.0 * t)),
          static_cast<float>(100.0 + 40.0 * sinDegrees(60.0 * t)), 10.0f, 0.0f, 360.0f, GREY, 15, 1.0f);
  drawGrid(300.0f, 50.0f, 500.0f, 150.0f, 10, 5, GREY);
  drawRect(450.0f, 200.0f, 600.0f, 470.0f, GREY);
  drawRect(400.0f, 300.0f, 550.0f, 420.0f, GREY);
  return 0;
}
