/*
 * Draws a figure that morphs between generated meshes 3, 4 and 5 in front of a turning textured
 * backdrop, then 2D boxes, jagged bands and captions on top. init sizes the shared point array
 * from mesh 3. Each render refills it with blendMeshes, at the weight morphWeight gives for the
 * scene time. The same points feed both the line strip and the additive sprites. The box corners
 * live in the scene and change only on beat rows, drawing six values from the shared random source
 * each time.
 */
#include "scenes/morph_scene.h"

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "maths/maths.h"
#include "meshgen/mesh_bank.h"
#include "render/dot_text.h"
#include "render/lines.h"
#include "render/overlay.h"
#include "render/picture.h"
#include "render/tex_unit_setup.h"
#include "scenes/scene_helpers.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_bank.h"

using scenes::cosDegrees;
using scenes::sinDegrees;
using scenes::texturedWhite;

namespace {
constexpr int FIRST_MESH = 3;  // meshes 3, 4 and 5 share one vertex numbering
constexpr int SECOND_MESH = 4;
constexpr int THIRD_MESH = 5;
constexpr int BACKDROP_MESH = 6;
constexpr int SPRITE_TEXTURE = 1;
constexpr int BACKDROP_TEXTURE = 2;
constexpr float SPRITE_HALF = 0.5f;
constexpr float BOX_SIDE = 100.0f;
constexpr float BAND_WIDTH = 16.0f;

constexpr Color4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color4 GREY{0.0f, 0.0f, 0.0f, 0.25f};
}  // namespace

// The point count is fixed here from mesh 3. blendMeshes then reads the same indices from meshes 4
// and 5.
int MorphScene::init() {
  allocatePoints(show.meshes[FIRST_MESH].vertexCount());
  return 0;
}

// For example, t = 3 gives |2 sin 30°| = 1 (mesh 4), t = 9 gives 2 (mesh 5), and t = 18 gives 0
// (mesh 3).
float MorphScene::morphWeight(float t) { return static_cast<float>(std::fabs(2.0 * sinDegrees(10.0 * t))); }

void MorphScene::blendMeshes(const Mesh& first, const Mesh& second, const Mesh& third, float w,
                             std::vector<Vector3>& points) {
  const int count = static_cast<int>(points.size());
  // At w = 1 both branches yield mesh 4, so the morph has no jump where it changes branch. With w
  // = 1.5, u = 0.5 gives the halfway point between meshes 4 and 5.
  if (w <= 1.0f) {
    for (int i = 0; i < count; ++i)
      points[static_cast<std::size_t>(i)] = lerp(first.position(i), second.position(i), w);
  } else {
    const float u = w - 1.0f;
    for (int i = 0; i < count; ++i)
      points[static_cast<std::size_t>(i)] = lerp(second.position(i), third.position(i), u);
  }
}

void MorphScene::moveBoxesOnBeat(const BeatTable& beats, int order, int row, RandomSource& random,
                                 std::array<Point2, BOX_COUNT>& corners) {
  if (!beats.isBeat(order, row)) return;
  for (Point2& corner : corners) {
    // rand() % 200 lies in 0..199, so x falls in 10..209 and y in 100..299.
    corner.x = static_cast<float>(10 + random.rand() % 200);
    corner.y = static_cast<float>(100 + random.rand() % 200);
  }
}

std::array<MorphScene::BandColumn, MorphScene::BAND_COLUMNS> MorphScene::bandColumns() {
  std::array<BandColumn, BAND_COLUMNS> columns{};
  // v carries over from one column into the next, so each column depends on every column before
  // it. Column 0 gives v = 8 sin 0 = 0, so top = 100. Then v = 8 cos 0 = 8, so bottom = 372.
  float v = 0.0f;
  for (int column = 0; column < BAND_COLUMNS; ++column) {
    const int x = 16 * column;
    const float c = static_cast<float>(static_cast<long long>(x) * x * x);
    v = static_cast<float>(8.0 * maths::sin(static_cast<double>(c) + static_cast<double>(v) * v));
    columns[static_cast<std::size_t>(column)].top = static_cast<float>(100.0 + v);
    v = static_cast<float>(8.0 * maths::cos(static_cast<double>(x) * v + c));
    columns[static_cast<std::size_t>(column)].bottom = static_cast<float>(380.0 - v);
  }
  return columns;
}

int MorphScene::render(const FrameInfo& info) {
  const float t = info.sceneTime;
  std::vector<Vector3>& morph = points();

  show.presenter.clearColor = Color4{1.0f, 1.0f, 1.0f, 0.0f};

  // Backdrop; the depth buffer keeps its depth, but the figure ignores depth.
  setPerspective(120.0f);
  glPushMatrix();
  // Culling is off so the backdrop's faces draw whichever way they face.
  glDisable(GL_CULL_FACE);
  glRotatef(static_cast<float>(30.0 * t), 0.8f, 0.5f, 1.0f);
  glScalef(3.0f, 3.0f, 3.0f);
  show.texUnits.useSingle(show.textures[BACKDROP_TEXTURE], GL_REPLACE);
  show.meshes[BACKDROP_MESH].draw(texturedWhite(1.0f));
  show.texUnits.end();
  glPopMatrix();

  setPerspective(60.0f);
  glPushMatrix();
  glTranslatef(5.0f, 0.0f, -20.0f);
  glRotatef(static_cast<float>(60.0 * t), static_cast<float>(sinDegrees(30.0 * t)),
            static_cast<float>(cosDegrees(40.0 * t)), static_cast<float>(sinDegrees(15.0 * t)));
  glScalef(1.5f, 1.5f, 1.5f);

  // Overwrites every point each frame. Nothing from the previous frame's morph survives.
  blendMeshes(show.meshes[FIRST_MESH], show.meshes[SECOND_MESH], show.meshes[THIRD_MESH], morphWeight(t), morph);

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  // With depth testing off, the strip and sprites draw over the backdrop whatever its depth, in
  // point order.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  setLineWidth(2.0f);
  glColor4f(0.0f, 0.0f, 0.0f, 0.25f);
  // When the wanted width fits, plain GL lines are used. Otherwise each vertex carries the same 25
  // % black, and the strip is drawn as quads.
  if (lineWidthFits()) {
    glBegin(GL_LINE_STRIP);
    for (const Vector3& p : morph) glVertex3f(p.x, p.y, p.z);
    glEnd();
  } else {
    std::vector<LineVertex> strip;
    strip.reserve(morph.size());
    for (const Vector3& p : morph) strip.push_back(LineVertex{p.x, p.y, p.z, 0.0f, 0.0f, 0.0f, 0.25f});
    drawLineQuads(GL_LINE_STRIP, strip.data(), strip.size());
  }

  // The colour is still (0, 0, 0, 0.25): each sprite adds a quarter of the texture.
  show.texUnits.useSingle(show.textures[SPRITE_TEXTURE], GL_REPLACE);
  // Additive blending: overlapping sprites brighten each other instead of hiding one another.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  for (const Vector3& p : morph) drawCrossSprite(p, SPRITE_HALF);
  show.texUnits.end();
  glDisable(GL_BLEND);
  glDisable(GL_LINE_SMOOTH);
  glPopMatrix();

  set2D();
  // Must come after set2D and before the boxes are read, so a beat frame draws the boxes at their
  // new places straight away.
  moveBoxesOnBeat(show.beats, info.order, info.row, show.random, corners);
  const Point2 box0 = corners[0];
  const Point2 box1 = corners[1];
  const Point2 box2 = corners[2];
  // Box 0 gets a quarter-white fill plus an outline, box 1 a 5 x 5 grid, and box 2 an outline
  // only.
  fillRect(box0.x, box0.y, box0.x + BOX_SIDE, box0.y + BOX_SIDE, Color4{1.0f, 1.0f, 1.0f, 0.25f});
  drawRect(box0.x, box0.y, box0.x + BOX_SIDE, box0.y + BOX_SIDE, GREY);
  drawGrid(box1.x, box1.y, box1.x + BOX_SIDE, box1.y + BOX_SIDE, 5, 5, GREY);
  drawRect(box2.x, box2.y, box2.x + BOX_SIDE, box2.y + BOX_SIDE, GREY);

  const std::array<BandColumn, BAND_COLUMNS> bands = bandColumns();
  for (int column = 0; column < BAND_COLUMNS; ++column) {
    const float x = BAND_WIDTH * static_cast<float>(column);
    const BandColumn& band = bands[static_cast<std::size_t>(column)];
    // Each column covers from the top of the screen down to its top value, and from its bottom
    // value down to 480.
    fillRect(x, 0.0f, x + BAND_WIDTH, band.top, WHITE);
    fillRect(x, band.bottom, x + BAND_WIDTH, 480.0f, WHITE);
  }

  TextPrinter& text = show.text;
  text.setColor(0.0f, 0.0f, 0.0f);
  text.setAlpha(1.0f);
  text.setDotSize(5.0f, 5.0f);
  text.print(10.0f, 370.0f, "quorvalentis", alignLeft);
  drawLine(Point2{90.0f, 395.0f}, Point2{400.0f, 395.0f}, Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
  text.setDotSize(1.0f, 1.0f);
  text.print(100.0f, 394.0f, "e posibil?" + std::string(28, ' '), alignLeft);
  text.print(180.0f, 399.0f, std::string(DEDICATION), alignLeft);
  return 0;
}
