/*
 * Draws the closing scene each frame from scene time alone and keeps no state of its own. A
 * textured ball is drawn around the eye in perspective. A 2D pass then whitens everything except a
 * central window, frames the window and prints the caption table. A black overlay, driven by
 * fadeAlpha, is drawn last so that the fade also darkens the captions and frames.
 */
#include "scenes/closing_scene.h"

#include <GL/gl.h>

#include "meshgen/mesh_bank.h"
#include "render/dot_text.h"
#include "render/overlay.h"
#include "render/tex_unit_setup.h"
#include "scenes/scene_helpers.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_bank.h"

// Each entry's pitch is used for both dot sizes. The lines are printed in table order, centred on
// x = 320, with y growing down the screen from 370 to 456.
const std::array<ClosingScene::CaptionLine, 8> ClosingScene::CAPTIONS = {{
    {3.0f, 370.0f, "trance energy  ...  vexmor nr. 003"},
    {1.0f, 389.0f, "special pentru toti fanii intro demo  si  quorvalentis"},
    {2.0f, 405.0f, "tavor"},
    {1.0f, 416.0f, "concept, codare, design, modele, texturi, etc...  "},
    {2.0f, 425.0f, "marelin"},
    {1.0f, 436.0f, "conceptual"},
    {2.0f, 445.0f, "sorvan"},
    {1.0f, 456.0f, "  666+666+666  "},
}};

std::optional<float> ClosingScene::fadeAlpha(float t) {
  // Past 8 s the overlay is fully opaque and stays that way.
  if (t > FADE_START + FADE_SECONDS) return 1.0f;
  // The result climbs linearly over the two seconds, so t = 7 gives 0.5 and t = 8 gives exactly
  // 1.0, where it meets the branch above.
  if (t > FADE_START) return static_cast<float>((static_cast<double>(t) - 6.0) * 0.5);
  // No value means render skips the fill entirely instead of drawing a fully transparent
  // rectangle.
  return std::nullopt;
}

int ClosingScene::render(const FrameInfo& info) {
  const float t = info.sceneTime;
  // The clear colour is set every frame, so white shows wherever nothing else is drawn.
  show.presenter.clearColor = Color4{1.0f, 1.0f, 1.0f, 1.0f};

  // Inside the ball: the eye sits at its centre, so culling stays off.
  setPerspective(140.0f);
  glDisable(GL_CULL_FACE);
  glPushMatrix();
  // The angle grows by 40 degrees per second; glRotatef normalises the axis itself.
  glRotatef(static_cast<float>(40.0 * t), 0.8f, 0.5f, 1.0f);
  glScalef(3.0f, 3.0f, 3.0f);
  show.texUnits.useDualSphere(show.textures[6], show.textures[0], GL_REPLACE, GL_ADD);
  show.meshes[7].draw(scenes::texturedWhite(1.0f));
  show.texUnits.end();
  glPopMatrix();

  set2D();
  // White mask leaving the 240 x 300 window from (200, 100) to (440, 400).
  const Color4 white{1.0f, 1.0f, 1.0f, 1.0f};
  fillRect(0.0f, 0.0f, 640.0f, 100.0f, white);
  fillRect(0.0f, 400.0f, 640.0f, 480.0f, white);
  fillRect(0.0f, 100.0f, 200.0f, 400.0f, white);
  fillRect(440.0f, 100.0f, 640.0f, 400.0f, white);

  const Color4 faint{0.0f, 0.0f, 0.0f, 0.25f};
  for (int k = 0; k < 7; ++k) {
    // For k = 0..6 the left edge is 200 - k² and the right edge 440 + k², giving frames at 200,
    // 199, 196, ..., 164; the top and bottom stay on the window edges.
    drawRect(static_cast<float>(200 - k * k), 100.0f, static_cast<float>(440 + k * k), 400.0f, faint);
  }

  TextPrinter& text = show.text;
  text.setColor(0.0f, 0.0f, 0.0f);
  text.setAlpha(1.0f);
  for (const CaptionLine& line : CAPTIONS) {
    text.setDotSize(line.pitch, line.pitch);
    text.print(320.0f, line.y, line.text, alignCenter);
  }

  drawRect(40.0f, 350.0f, 140.0f, 450.0f, faint);
  drawRect(400.0f, 250.0f, 600.0f, 430.0f, faint);
  drawRect(210.0f, 380.0f, 450.0f, 460.0f, faint);

  // This is drawn after the captions and the outer frames so that the fade covers them too.
  if (const std::optional<float> fade = fadeAlpha(t)) {
    fillRect(0.0f, 0.0f, 640.0f, 480.0f, Color4{0.0f, 0.0f, 0.0f, *fade});
  }
  return 0;
}
