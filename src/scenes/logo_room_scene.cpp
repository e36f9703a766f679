#include "scenes/logo_room_scene.h"

#include <GL/gl.h>

#include <cstdio>

#include "meshgen/mesh_bank.h"
#include "platform/resources.h"
#include "render/dot_text.h"
#include "render/overlay.h"
#include "render/tex_unit_setup.h"
#include "scenes/scene_helpers.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_bank.h"

using scenes::sinDegrees;
using scenes::texturedWhite;

const char* const LogoRoomScene::GROUP_NAME = "vexmor      ";
const char* const LogoRoomScene::CREDITS_LINE =
    "code tavor  .  design marelin  .  muzica sorvan  .  vexmor nr. 03  .  sub 64 kb de cod curat ";

namespace {

constexpr float HALF = 2.5f;  // half the side of the room's cube before its scale of 3

// Tilts between 20 and 60 degrees (period 14.4 s), steps back and down, and
// turns at 40 degrees per second.
void roomTransform(float t) {
  glRotatef(static_cast<float>(40.0 + 20.0 * sinDegrees(25.0 * t)), 1.0f, 0.0f, 0.0f);
  glTranslatef(0.0f, -2.0f, -5.0f);
  glRotatef(static_cast<float>(40.0 * t), 0.0f, 1.0f, 0.0f);
}

// Walls and ceiling: five quads, texture corners (0, 0), (1, 0), (1, 1), (0, 1).
constexpr float WALLS[5][4][3] = {
    {{-HALF, HALF, -HALF}, {HALF, HALF, -HALF}, {HALF, HALF, HALF}, {-HALF, HALF, HALF}},
    {{-HALF, -HALF, -HALF}, {-HALF, HALF, -HALF}, {HALF, HALF, -HALF}, {HALF, -HALF, -HALF}},
    {{-HALF, -HALF, HALF}, {-HALF, HALF, HALF}, {HALF, HALF, HALF}, {HALF, -HALF, HALF}},
    {{-HALF, -HALF, -HALF}, {-HALF, -HALF, HALF}, {-HALF, HALF, HALF}, {-HALF, HALF, -HALF}},
    {{HALF, -HALF, -HALF}, {HALF, -HALF, HALF}, {HALF, HALF, HALF}, {HALF, HALF, -HALF}},
};
constexpr float CORNER_COORDS[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Floor corners with the texture coordinate both units share.
constexpr float FLOOR[4][5] = {
    {0, 0, -HALF, -HALF, -HALF},
    {1, 0, HALF, -HALF, -HALF},
    {1, 1, HALF, -HALF, HALF},
    {0, 1, -HALF, -HALF, HALF},
};

}  // namespace

TextureCanvas LogoRoomScene::paintLogo(std::span<const std::uint8_t> grey) {
  TextureCanvas canvas;  // blend operator '='
  canvas.create(LOGO_SIZE, LOGO_SIZE);
  // Only whole bytes of the image are read; a short image leaves the rest
  // of the canvas as create() made it: black.
  for (int x = 0; x < LOGO_SIZE; ++x) {
    for (int y = 0; y < LOGO_SIZE; ++y) {
      const std::size_t index = static_cast<std::size_t>(y) * LOGO_SIZE + x;
      if (index >= grey.size()) continue;
      for (std::uint8_t ch = 0; ch < 3; ++ch) {
        canvas.setChannel(ch);
        canvas.putPixel(x, y, grey[index]);
      }
    }
  }
  return canvas;
}

std::array<int, 3> LogoRoomScene::satelliteOrder(const std::array<float, 3>& eyeZ) {
  int far = 0;
  for (int i = 0; i < 3; ++i) {
    if (eyeZ[i] < eyeZ[far]) far = i;
  }
  int near = 1;
  for (int i = 0; i < 3; ++i) {
    if (eyeZ[i] > eyeZ[near]) near = i;
  }
  // far and near differ: they could only coincide if all three were equal,
  // and then far is 0 and near stays 1.
  const int middle = 3 - far - near;
  return {far, middle, near};
}

int LogoRoomScene::init() {
  const std::span<const std::uint8_t> image = platform::findResource("VEXMOR1");
  if (image.size() < static_cast<std::size_t>(LOGO_BYTES)) {
    std::fprintf(stderr, "logo image has %zu of %d bytes; the rest stays black\n", image.size(), LOGO_BYTES);
  }
  TextureCanvas canvas = paintLogo(image);
  canvas.upload(false);
  logo = std::make_unique<Texture>(canvas.finished());

  burst.origin = Vector3(0.0f, 0.0f, 0.0f);
  burst.baseVelocity = Vector3(0.0f, -0.05f, 0.0f);
  burst.spread = 8.0f;
  burst.fadeScale = 5.0f;
  burst.drift = Vector3(0.0f, 0.0f, 0.0f);
  burst.init(BURST_COUNT, scenes::GENERATED_TEXTURE_1_NAME, show.random);
  return 0;
}

int LogoRoomScene::shutdown() {
  logo.reset();
  return 0;
}

int LogoRoomScene::render(const FrameInfo& info) {
  const float t = info.sceneTime;
  const TextureBank& textures = show.textures;
  const Mesh& ball = show.meshes[7];
  TexUnitSetup& units = show.texUnits;

  show.presenter.clearColor = Color4{1.0f, 1.0f, 1.0f, 1.0f};
  setPerspective(100.0f);

  // The room, seen from inside.
  glPushMatrix();
  glDisable(GL_CULL_FACE);
  glColor3f(1.0f, 1.0f, 1.0f);
  roomTransform(t);
  glScalef(3.0f, 3.0f, 3.0f);
  if (logo) {
    units.useDualExplicit(textures[6], *logo, GL_REPLACE, GL_ADD);
  } else {
    // Only reached when render runs without init: the floor shows texture 6 alone.
    units.useSingle(textures[6], GL_REPLACE);
  }
  glBegin(GL_QUADS);
  for (const auto& corner : FLOOR) {
    units.multiTexCoord(corner[0], corner[1]);
    glVertex3f(corner[2], corner[3], corner[4]);
  }
  glEnd();
  units.end();
  units.useSingle(textures[6], GL_REPLACE);
  glBegin(GL_QUADS);
  for (const auto& face : WALLS) {
    for (int v = 0; v < 4; ++v) {
      glTexCoord2f(CORNER_COORDS[v][0], CORNER_COORDS[v][1]);
      glVertex3f(face[v][0], face[v][1], face[v][2]);
    }
  }
  glEnd();
  units.end();
  glPopMatrix();

  // The ball, then its satellites in depth order.
  glPushMatrix();
  roomTransform(t);
  glScalef(0.2f, 0.2f, 0.2f);
  units.useSphereMap(textures[8], GL_REPLACE);
  ball.draw(texturedWhite(0.5f));
  glScalef(0.4f, 0.4f, 0.4f);
  GLfloat satellite[3][16];
  glTranslatef(10.0f, 0.0f, -7.5f);
  glGetFloatv(GL_MODELVIEW_MATRIX, satellite[0]);
  glTranslatef(-20.0f, 0.0f, 0.0f);
  glGetFloatv(GL_MODELVIEW_MATRIX, satellite[1]);
  glTranslatef(10.0f, 0.0f, 17.5f);
  glGetFloatv(GL_MODELVIEW_MATRIX, satellite[2]);
  const std::array<int, 3> order = satelliteOrder({satellite[0][14], satellite[1][14], satellite[2][14]});
  glPopMatrix();
  for (int n = 0; n < 3; ++n) {
    glPushMatrix();
    glMultMatrixf(satellite[order[n]]);
    ball.draw(texturedWhite(0.25f));
    if (n == 2) units.end();
    glPopMatrix();
  }

  // The burst, born at the room's centre raised by 4 units in eye space.
  glPushMatrix();
  glTranslatef(0.0f, 4.0f, 0.0f);
  roomTransform(t);
  burst.draw(0.5f);
  burst.update(info.frameTime, show.random);
  glPopMatrix();

  set2D();
  const Color4 faint{0.0f, 0.0f, 0.0f, 0.25f};
  for (int k = 0; k < 8; ++k) {
    const float x = static_cast<float>(k * k + 5);
    drawLine(Point2{x, 0.0f}, Point2{x, 480.0f}, faint, 1.0f);
    drawArc(30.0f, 420.0f, static_cast<float>(k * k + 10), 0.0f, 360.0f, faint, 5, 1.0f);
  }

  TextPrinter& text = show.text;
  text.setColor(0.0f, 0.0f, 0.0f);
  text.setAlpha(1.0f);
  text.setDotSize(5.0f, 5.0f);
  text.print(20.0f, 440.0f, GROUP_NAME, alignLeft);
  text.setDotSize(1.0f, 1.0f);
  text.print(20.0f, 465.0f, CREDITS_LINE, alignLeft);
  return 0;
}
