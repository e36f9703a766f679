/*
 * Draws the fountain scene. init sets the particle system's parameters and spawns it, so it must
 * run before render. Each frame draws a dome from inside and clears depth. It then draws the
 * centrepiece, a reflective base and eight petals, and the fountain, which is drawn and then
 * advanced by the frame time. A 2D pass adds pulsing rings, jittered bottom blocks, two captions
 * and an underline.
 */
#include "scenes/fountain_scene.h"

#include <GL/gl.h>

#include <cmath>

#include "maths/maths.h"
#include "meshgen/mesh_bank.h"
#include "render/dot_text.h"
#include "render/overlay.h"
#include "render/tex_unit_setup.h"
#include "scenes/scene_helpers.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_bank.h"

using scenes::sinDegrees;
using scenes::texturedWhite;

namespace {

const char* const SMALL_CAPTION = "totul e ok... ";
const char* const LONG_CAPTION = "paradox: deja vu contra non-deja vu e permanent enigma... ... ... eu...     ";

// Translate (0, -5, -40), then turn about y at 60 degrees per second.
void fountainTransform(float t) {
  glTranslatef(0.0f, -5.0f, -40.0f);
  glRotatef(static_cast<float>(60.0 * t), 0.0f, 1.0f, 0.0f);
}

}  // namespace

int FountainScene::init() {
  // The particle parameters are assigned before init is called: an upward base velocity of 15, a
  // spread of 10, a fade scale of 0.25 and an upward drift of 7.
  fountain.origin = Vector3(0.0f, 0.0f, 0.0f);
  fountain.baseVelocity = Vector3(0.0f, 15.0f, 0.0f);
  fountain.spread = 10.0f;
  fountain.fadeScale = 0.25f;
  fountain.drift = Vector3(0.0f, 7.0f, 0.0f);
  // This consumes values from the shared random source, which shifts the sequence seen by any
  // later user of show.random.
  fountain.init(PARTICLE_COUNT, scenes::GENERATED_TEXTURE_1_NAME, show.random);
  return 0;
}

float FountainScene::ringScale(float t, int k) {
  // The k³ offset is in degrees (0, 1, 8, ..., 216 for k = 0..6). For example, t = 0 and k = 2
  // give |sin 8°| ≈ 0.139.
  return static_cast<float>(std::fabs(sinDegrees(30.0 * t + k * k * k)));
}

// For example, a scale of 0.139 gives an opacity of about 0.083.
float FountainScene::ringOpacity(float t, int k) { return static_cast<float>(0.6 * ringScale(t, k)); }

std::array<float, FountainScene::BLOCK_COUNT> FountainScene::blockTops() {
  std::array<float, BLOCK_COUNT> tops{};
  // The jitter chains from block to block, starting from the last ring's k³;
  // the argument is in radians and x³ is the exact integer cube.
  float v = 216.0f;
  for (int i = 0; i < BLOCK_COUNT; ++i) {
    const long long x = 40LL * i;
    v = static_cast<float>(8.0 * maths::sin(static_cast<double>(x * x * x) + static_cast<double>(v) * v));
    // v lies in -8..8, so the tops fall between 442 and 458.
    tops[i] = static_cast<float>(450.0 - v);
  }
  return tops;
}

int FountainScene::render(const FrameInfo& info) {
  const float t = info.sceneTime;
  const MeshDrawStyle solid = texturedWhite(1.0f);
  const TextureBank& textures = show.textures;
  const MeshBank& meshes = show.meshes;
  TexUnitSetup& units = show.texUnits;

  show.presenter.clearColor = Color4{1.0f, 1.0f, 1.0f, 1.0f};

  // Dome: mesh 11 stretched flat and wide, seen from inside.
  setPerspective(120.0f);
  clearDepthBuffer();
  glPushMatrix();
  glDisable(GL_CULL_FACE);
  glRotatef(static_cast<float>(40.0 * t), 0.0f, 1.0f, 0.0f);
  // The dome is flattened along y and widened fivefold in x and z.
  glScalef(5.0f, 1.0f, 5.0f);
  units.useSingle(textures[6], GL_REPLACE);
  meshes[11].draw(solid);
  units.end();
  glEnable(GL_CULL_FACE);
  glPopMatrix();

  // Depth is cleared again so the dome never hides what is drawn after it.
  clearDepthBuffer();
  setPerspective(60.0f);

  // Centrepiece: mesh 10 upside down, spinning the other way.
  glPushMatrix();
  glTranslatef(0.0f, -5.0f, -40.0f);
  // The half turn about x turns the mesh upside down, and the -y axis reverses its spin.
  glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
  glRotatef(static_cast<float>(60.0 * t), 0.0f, -1.0f, 0.0f);
  glScalef(1.5f, 1.5f, 1.5f);
  units.useSphereMap(textures[3], GL_REPLACE);
  meshes[10].draw(solid);
  units.end();
  glPopMatrix();

  // Base: a small reflective copy of the dome's mesh.
  glPushMatrix();
  glTranslatef(0.0f, -15.0f, -40.0f);
  glRotatef(static_cast<float>(60.0 * t), 0.0f, 1.0f, 0.0f);
  glScalef(1.5f, 1.5f, 1.5f);
  units.useDualSphere(textures[2], textures[2], GL_REPLACE, GL_MODULATE);
  meshes[11].draw(solid);
  units.end();
  glPopMatrix();

  // Petals: eight tilted bars around the fountain.
  units.useDualSphere(textures[5], textures[5], GL_REPLACE, GL_MODULATE);
  // a = 0, 45, ..., 315 places the eight petals.
  for (int a = 0; a < 360; a += 45) {
    glPushMatrix();
    fountainTransform(t);
    // Tilt the petal into the horizontal plane, turn it to angle a, lean it back 60 degrees, then
    // push it 20 units out along its own y axis.
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(a), 0.0f, 0.0f, 1.0f);
    glRotatef(-60.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 20.0f, 0.0f);
    glScalef(2.0f, 2.0f, 2.0f);
    meshes[8].draw(solid);
    glPopMatrix();
  }
  units.end();

  // Fountain: drawn as the previous frame left it, then advanced.
  glPushMatrix();
  fountainTransform(t);
  // Drawing comes before the update, so each frame shows the state the previous update left; the
  // first frame shows the state just after spawning.
  fountain.draw(1.5f);
  fountain.update(info.frameTime, show.random);
  glPopMatrix();

  set2D();
  for (int k = 0; k < RING_COUNT; ++k) {
    const float s = ringScale(t, k);
    const float outer = static_cast<float>(350.0 * s);
    // The inner radius varies per ring, (310 + 30 sin k) times s, so the band's width differs from
    // ring to ring.
    const float inner = static_cast<float>((310.0 + 30.0 * maths::sin(static_cast<double>(k))) * s);
    drawArcBand(320.0f, 240.0f, outer, inner, 0.0f, 360.0f, Color4{1.0f, 1.0f, 1.0f, ringOpacity(t, k)}, 6.0f);
  }

  const std::array<float, BLOCK_COUNT> tops = blockTops();
  for (int i = 0; i < BLOCK_COUNT; ++i) {
    const float x = 40.0f * i;
    // Each block runs from its jittered top down to the bottom edge, covering x = 0 to 640.
    fillRect(x, tops[i], x + 40.0f, 480.0f, Color4{1.0f, 1.0f, 1.0f, 1.0f});
  }

  TextPrinter& text = show.text;
  text.setColor(0.0f, 0.0f, 0.0f);
  text.setAlpha(1.0f);
  text.setDotSize(5.0f, 5.0f);
  text.print(500.0f, 440.0f, SMALL_CAPTION, alignRight);
  text.setDotSize(1.0f, 1.0f);
  text.print(640.0f, 465.0f, LONG_CAPTION, alignRight);

  // The underline runs at y = 465, the same y as the long caption.
  drawLine(Point2{135.0f, 465.0f}, Point2{640.0f, 465.0f}, Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
  return 0;
}
