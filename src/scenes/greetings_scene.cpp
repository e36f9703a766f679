/*
 * Draws one frame of a tumbling figure with a glow built from a captured picture of itself. First
 * the figure goes into glowTarget and the screen is cleared. Then the figure is drawn again for
 * real, and the capture is stacked over it as ten scaled, fainter copies. Last come white bands
 * with fine lines, the caption, and the greetings scrolling in from the right. init must run
 * before render, because render captures into glowTarget.
 */
#include "scenes/greetings_scene.h"

#include <GL/gl.h>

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

const char* const GreetingsScene::CAPTION = "respekt celor de la:    ";
const char* const GreetingsScene::GREETINGS_TEXT =
    "nullfield   orbitrax    kvadrant   lumenox    tersavi   polyfonik    grimvolt   zefir    "
    "mirabeam   doruvex    calypso   ferrotek    nimbara   quaxel    sylvanor!!!   "
    "si celor care cred in vexmor | pe curand ";

namespace {

// The float nearest 1/1020: one step of the glow's opacity per 25.5.
constexpr float GLOW_ALPHA_UNIT = 1.0f / 1020.0f;

}  // namespace

int GreetingsScene::init() {
  glowTarget.create(GLOW_TARGET_SIZE, GLOW_TARGET_SIZE);
  greetings = GREETINGS_TEXT;
  return 0;
}

// Works in double and rounds once to float. For n = 4: 4 * 25.5 = 102, times GLOW_ALPHA_UNIT,
// gives about 0.1.
float GreetingsScene::glowAlpha(int n) { return static_cast<float>(n * 25.5 * static_cast<double>(GLOW_ALPHA_UNIT)); }

// At 80 units per second the text starts at x = 640 at t = 0 and reaches x = 0 at t = 8.
float GreetingsScene::scrollerX(float t) { return static_cast<float>(640.0 - SCROLL_SPEED * static_cast<double>(t)); }

// The capture and the visible draw both call this with the same t, so the glow copies line up with
// the figure underneath them.
void GreetingsScene::figurePass(float t) {
  setPerspective(60.0f);
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -60.0f);
  glRotatef(static_cast<float>(60.0 * t), static_cast<float>(sinDegrees(30.0 * t)),
            static_cast<float>(cosDegrees(40.0 * t)), static_cast<float>(sinDegrees(15.0 * t)));
  show.texUnits.useDualSphere(show.textures[0], show.textures[6], GL_REPLACE, GL_ADD);
  show.meshes[0].draw(texturedWhite(1.0f));
  show.texUnits.end();
  glPopMatrix();
}

int GreetingsScene::render(const FrameInfo& info) {
  const float t = info.sceneTime;
  show.presenter.clearColor = Color4{1.0f, 1.0f, 1.0f, 1.0f};

  // Capture the figure into the lower-left corner, then clear it away.
  glowTarget.beginCapture();
  figurePass(t);
  glowTarget.endCapture();
  clearColorBuffer();
  clearDepthBuffer();

  // This pass is the visible figure. It stays under the glow copies drawn next.
  figurePass(t);

  // Glow: the captured picture over the screen, each copy 8 % larger about
  // the centre than the one before and fainter.
  set2D();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPushMatrix();
  // The scale is applied before each draw and keeps building up inside the push. The first copy (n
  // = 10, opacity 0.25) is therefore 1.08 times the size, and the last (n = 1, opacity 0.025)
  // about 1.08^10 ≈ 2.16 times.
  for (int n = GLOW_COPIES; n >= 1; --n) {
    glScalef(GLOW_SCALE_XY, GLOW_SCALE_XY, GLOW_SCALE_Z);
    glowTarget.drawFullScreen(glowAlpha(n));
  }
  glPopMatrix();
  set2D();

  const Color4 white{1.0f, 1.0f, 1.0f, 1.0f};
  fillRect(0.0f, 0.0f, 640.0f, 150.0f, white);
  fillRect(0.0f, 330.0f, 640.0f, 480.0f, white);
  const Color4 faint{0.0f, 0.0f, 0.0f, 0.25f};
  // Offsets k*k = 0, 1, 4, 9, 16, 25 space the lines further apart away from each band's edge:
  // 150, 149, 146, 141, 134, 125 above, and 330 to 355 below.
  for (int k = 0; k < 6; ++k) {
    const float up = static_cast<float>(150 - k * k);
    const float down = static_cast<float>(330 + k * k);
    drawLine(Point2{0.0f, up}, Point2{640.0f, up}, faint, 1.0f);
    drawLine(Point2{0.0f, down}, Point2{640.0f, down}, faint, 1.0f);
  }

  TextPrinter& text = show.text;
  text.setColor(0.0f, 0.0f, 0.0f);
  text.setAlpha(1.0f);
  text.setDotSize(4.0f, 4.0f);
  text.print(10.0f, 350.0f, CAPTION, alignLeft);
  drawLine(Point2{100.0f, 370.0f}, Point2{600.0f, 370.0f}, Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
  // The printer keeps its dot size between prints, so it must be set back to 1 before the small
  // scroller.
  text.setDotSize(1.0f, 1.0f);
  text.print(scrollerX(t), 372.0f, greetings, alignLeft);

  drawRect(40.0f, 200.0f, 140.0f, 300.0f, faint);
  drawRect(400.0f, 100.0f, 600.0f, 280.0f, faint);
  drawRect(260.0f, 300.0f, 500.0f, 380.0f, faint);
  return 0;
}
