/*
 * Draws a 640x480 frame as a 4x4 grid of cells, each exercising one fixed-function GL feature with
 * fixed geometry, so two GL implementations can be compared picture against picture. drawSheet
 * builds the textures and two sphere meshes once, reseeding a file-level generator so the noise
 * texture always comes out the same, then calls the sixteen cell functions in a fixed order. Each
 * cell starts with cell(), which sets its viewport, scissor and clear, and then sets up either a
 * 3D projection with perspective() or flat coordinates with overlay(). Because GL state carries
 * from one cell to the next, cells switch off blending, depth-mask changes, line widths and
 * texture units they changed. timeSheet repeats the whole sheet to time it.
 */
#include "gl_sheet.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace glsheet {

// The order here matches the index each cell function passes to cell(): row-major, starting at the
// top-left.
const char* const CELL_NAMES[COLUMNS * ROWS] = {
    "quads (4 colours, 2D)",
    "sphere-mapped mesh",
    "sphere map, current normal",
    "wide lines",
    "smooth lines",
    "GL_CLAMP glow copy",
    "mipmapped minification",
    "two units ADD explicit",
    "two units MODULATE sphere",
    "MODULATE / ADD single unit",
    "line loop / strip / lines",
    "32-bit indexed mesh",
    "blending",
    "depth test and mask",
    "scissor",
    "face culling",
};

namespace {

const float PI = 3.14159265f;

// GL names created once by makeTextures and never deleted; each stays 0 until then.
struct Textures {
  GLuint rings = 0;    // 256x256 RGB, mipmapped: the show's generated textures
  GLuint checker = 0;  // 256x256 RGB, mipmapped, fine detail
  GLuint plain = 0;    // 64x64 RGB, no mipmaps (as the logo)
  GLuint glow = 0;     // 64x64 capture target, GL_CLAMP
};

// drawSheet resets this to 1 before makeTextures, so the checker noise is the same on every run.
std::uint32_t randomState = 1;
// A linear congruential step. The result is bits 16..30 of the state, so it ranges over 0..32767;
// makeTextures reduces it with % 64.
int nextRandom() {
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int>((randomState >> 16) & 0x7FFF);
}

// Creates a texture and leaves it bound. It uses linear magnification and nearest-mip
// minification, and gluBuild2DMipmaps fills every level from size down to 1. The internal format 3
// means three components.
GLuint mipmappedTexture(const std::vector<std::uint8_t>& pixels, int size) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 3, size, size, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return name;
}

Textures makeTextures() {
  Textures t;
  const int size = 256;
  std::vector<std::uint8_t> rings(size * size * 3), checker(size * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Centering on 127.5 makes r symmetric about the middle. The sine of r * 0.19 gives rings,
      // and red = 127.5 + 127.5 * sin ranges over 0..255.
      const float dx = x - 127.5f, dy = y - 127.5f;
      const float r = std::sqrt(dx * dx + dy * dy);
      std::uint8_t* p = &rings[(y * size + x) * 3];
      p[0] = static_cast<std::uint8_t>(127.5f + 127.5f * std::sin(r * 0.19f));
      p[1] = static_cast<std::uint8_t>(x);
      p[2] = static_cast<std::uint8_t>(255 - y);
      std::uint8_t* q = &checker[(y * size + x) * 3];
      // The checks are 4x4 pixels; for example, x=5, y=2 gives (1 + 0) % 2 = 1, which is odd.
      // Noise is 0..63, so odd red is 157..220 and even red is 20..83. Blue alternates between 255
      // and noise in 32-pixel-wide stripes.
      const bool odd = ((x / 4) + (y / 4)) % 2 != 0;
      // One draw is taken per pixel in row order, so the picture depends on both the seed and the
      // loop order.
      const int noise = nextRandom() % 64;
      q[0] = static_cast<std::uint8_t>(odd ? 220 - noise : 20 + noise);
      q[1] = static_cast<std::uint8_t>(odd ? 200 : 40 + noise);
      q[2] = static_cast<std::uint8_t>(((x / 32) % 2) ? 255 : noise);
    }
  }
  t.rings = mipmappedTexture(rings, size);
  t.checker = mipmappedTexture(checker, size);

  // x * 4 and y * 4 peak at 252, so the 64x64 gradient fits a byte without wrapping.
  std::vector<std::uint8_t> plain(64 * 64 * 3);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = &plain[(y * 64 + x) * 3];
      p[0] = static_cast<std::uint8_t>(x * 4);
      p[1] = static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) ? 255 : 60);
      p[2] = static_cast<std::uint8_t>(y * 4);
    }
  }
  // Only level 0 is given, so the minification filter must be a non-mipmap one; a mipmap filter
  // would leave the texture incomplete.
  glGenTextures(1, &t.plain);
  glBindTexture(GL_TEXTURE_2D, t.plain);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, plain.data());

  // The capture target, made as the render target makes its texture.
  std::vector<std::uint8_t> black(64 * 64 * 3, 0);
  // A black 64x64 level 0 is allocated up front, and glowCopyCell later overwrites it with
  // glCopyTexImage2D.
  glGenTextures(1, &t.glow);
  glBindTexture(GL_TEXTURE_2D, t.glow);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, black.data());
  return t;
}

// A UV sphere as the show's meshes are held: positions, vertex normals,
// texture coordinates, quads of four 32-bit indices; `base` dummy vertices
// first, so the indices start there.
struct Mesh {
  // Three floats per vertex, including the zeroed dummies.
  std::vector<float> positions;
  std::vector<float> normals;
  // Two floats per vertex.
  std::vector<float> texCoords;
  // Four indices per quad, each already offset by base.
  std::vector<std::uint32_t> quads;
};

// Builds (slices+1)*(stacks+1) vertices, ring by ring from the top pole (y = 1) down; the seam
// column is repeated so that u reaches 1. For 24x16 that is 425 vertices and 384 quads, or 1536
// indices. On the unit sphere the normal equals the position.
Mesh makeSphere(int slices, int stacks, std::uint32_t base) {
  Mesh mesh;
  mesh.positions.assign(base * 3, 0.0f);
  mesh.normals.assign(base * 3, 0.0f);
  mesh.texCoords.assign(base * 2, 0.0f);
  for (int j = 0; j <= stacks; ++j) {
    const float v = static_cast<float>(j) / stacks;
    const float phi = v * PI;
    for (int i = 0; i <= slices; ++i) {
      const float u = static_cast<float>(i) / slices;
      const float theta = u * 2 * PI;
      const float x = std::sin(phi) * std::cos(theta), y = std::cos(phi), z = std::sin(phi) * std::sin(theta);
      mesh.positions.insert(mesh.positions.end(), {x, y, z});
      mesh.normals.insert(mesh.normals.end(), {x, y, z});
      // Doubling u wraps the texture twice around the sphere, which relies on a repeating wrap
      // mode.
      mesh.texCoords.insert(mesh.texCoords.end(), {u * 2, v});
    }
  }
  for (int j = 0; j < stacks; ++j) {
    for (int i = 0; i < slices; ++i) {
      // a is vertex i on ring j, and b is the same slice one ring down. For slices 24 and j=0,
      // i=0, that gives a = base and b = base + 25.
      const std::uint32_t a = base + j * (slices + 1) + i;
      const std::uint32_t b = a + slices + 1;
      // Counter-clockwise seen from outside.
      mesh.quads.insert(mesh.quads.end(), {a, a + 1, b + 1, b});
    }
  }
  return mesh;
}

// The mesh drawing of the show: client arrays, one glDrawElements.
void drawMesh(const Mesh& mesh, GLenum primitive, bool textured, bool normals) {
  // Points the client arrays at the mesh vectors and draws the whole index list in one call,
  // whatever primitive is asked for. Afterwards it disables the arrays it enabled, so later
  // immediate-mode drawing is unaffected.
  glEnableClientState(GL_VERTEX_ARRAY);
  if (normals) glEnableClientState(GL_NORMAL_ARRAY);
  if (textured) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
  if (textured) glTexCoordPointer(2, GL_FLOAT, 0, mesh.texCoords.data());
  if (normals) glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
  // The count is the number of indices, not the number of quads.
  glDrawElements(primitive, static_cast<GLsizei>(mesh.quads.size()), GL_UNSIGNED_INT, mesh.quads.data());
  glDisableClientState(GL_VERTEX_ARRAY);
  if (normals) glDisableClientState(GL_NORMAL_ARRAY);
  if (textured) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// GL's window origin is bottom-left, so a top-down row becomes y = HEIGHT - (row+1) * CELL_HEIGHT.
// For index 5 (column 1, row 1), that gives x=160, y=240. The scissor limits the clear to this
// cell.
void cell(int index, float r, float g, float b) {
  const int x = (index % COLUMNS) * CELL_WIDTH;
  const int y = HEIGHT - (index / COLUMNS + 1) * CELL_HEIGHT;
  glViewport(x, y, CELL_WIDTH, CELL_HEIGHT);
  glScissor(x, y, CELL_WIDTH, CELL_HEIGHT);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The 4/3 aspect matches a 160x120 cell. It leaves MODELVIEW selected at identity, with depth test
// and culling on and lighting and blending off.
void perspective(float fov) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fov, 4.0 / 3.0, 0.1, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
}

// With identity matrices, vertex2's -1..1 output maps straight onto the cell's viewport, and there
// is no depth or culling to drop flat shapes.
void overlay() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
}

// Overlay coordinates of a cell: 160 x 120 units, origin top-left.
void vertex2(float x, float y) { glVertex2f(x / 80.0f - 1.0f, 1.0f - y / 60.0f); }

// Acts on whichever texture unit is active. With sphere set, S and T are generated from the
// normal, replacing any given coordinates; binding comes last, after the unit's state is set.
void texturing(GLuint texture, GLenum environment, bool sphere) {
  glEnable(GL_TEXTURE_2D);
  if (sphere) {
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  } else {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, environment);
  glBindTexture(GL_TEXTURE_2D, texture);
}

// Resets only the active unit, including the env mode back to GL_REPLACE.
void noTexturing() {
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

// The first quad has a colour per vertex, the second uses one current colour, and the triangle
// mixes two colours.
void quadsCell() {
  cell(0, 0.1f, 0.1f, 0.15f);
  overlay();
  glBegin(GL_QUADS);
  glColor4f(1, 0, 0, 1);
  vertex2(10, 10);
  glColor4f(0, 1, 0, 1);
  vertex2(110, 20);
  glColor4f(0, 0, 1, 1);
  vertex2(100, 110);
  glColor4f(1, 1, 0, 1);
  vertex2(20, 90);
  glEnd();
  glColor4f(0.9f, 0.5f, 0.2f, 1.0f);
  glBegin(GL_QUADS);
  vertex2(120, 10);
  vertex2(150, 10);
  vertex2(150, 50);
  vertex2(120, 50);
  glEnd();
  glBegin(GL_TRIANGLES);
  glColor3f(0.2f, 0.8f, 0.9f);
  vertex2(120, 110);
  vertex2(155, 110);
  glColor3f(1.0f, 1.0f, 1.0f);
  vertex2(137, 60);
  glEnd();
}

// Texture coordinates come only from sphere mapping here, so the texcoord array stays off
// (textured false) while normals are on.
void sphereMeshCell(const Textures& t, const Mesh& sphere) {
  cell(1, 0.05f, 0.05f, 0.1f);
  perspective(60);
  glTranslatef(-0.9f, 0.0f, -3.2f);
  glRotatef(30, 0.3f, 1.0f, 0.2f);
  texturing(t.rings, GL_REPLACE, true);
  drawMesh(sphere, GL_QUADS, false, true);
  // Scaled: the normals reach sphere mapping unnormalised, as in the show.
  glLoadIdentity();
  glTranslatef(1.0f, 0.0f, -3.5f);
  glRotatef(-50, 1.0f, 0.4f, 0.0f);
  glScalef(0.6f, 1.3f, 0.8f);
  drawMesh(sphere, GL_QUADS, false, true);
  noTexturing();
}

// Three flat quads 1.4 units apart, each rotated 30 degrees more than the one before.
void currentNormalCell(const Textures& t) {
  cell(2, 0.1f, 0.05f, 0.05f);
  perspective(60);
  texturing(t.rings, GL_REPLACE, true);
  // No normal array: every vertex takes the current normal (0, 0, 1).
  for (int n = 0; n < 3; ++n) {
    glLoadIdentity();
    glTranslatef(-1.4f + n * 1.4f, 0.0f, -3.0f);
    glRotatef(25.0f + n * 30.0f, 0.5f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex3f(-0.6f, -0.8f, 0.0f);
    glVertex3f(0.6f, -0.8f, 0.0f);
    glVertex3f(0.6f, 0.8f, 0.0f);
    glVertex3f(-0.6f, 0.8f, 0.0f);
    glEnd();
  }
  noTexturing();
}

// Angles run 8, 29, 50, 71 and 92 degrees. vertex2's y grows downward, so subtracting 100 * s
// moves each line up the cell.
void wideLinesCell() {
  cell(3, 0.0f, 0.0f, 0.0f);
  overlay();
  // Whole and fractional widths (the show scales its widths with the picture).
  const float widths[] = {1.0f, 2.0f, 2.5f, 4.4f, 8.0f};
  for (int n = 0; n < 5; ++n) {
    glColor4f(1.0f, 0.3f + 0.15f * n, 0.2f, 1.0f);
    glLineWidth(widths[n]);
    const float angle = 8.0f + n * 21.0f;
    const float c = std::cos(angle * PI / 180), s = std::sin(angle * PI / 180);
    glBegin(GL_LINES);
    vertex2(8 + n * 6, 112 - n * 4);
    vertex2(8 + n * 6 + 140 * c, 112 - n * 4 - 100 * s);
    glEnd();
  }
  // A strip across with width 2, as the morph figure draws.
  glLineWidth(2.0f);
  glColor4f(0.3f, 0.9f, 1.0f, 1.0f);
  glBegin(GL_LINE_STRIP);
  // 13 points 12.5 units apart span x = 6..156.
  for (int i = 0; i <= 12; ++i) vertex2(6 + i * 12.5f, 14 + 10 * std::sin(i * 0.9f));
  glEnd();
  // Line width is shared state, so it goes back to 1 for later cells.
  glLineWidth(1.0f);
}

// Smooth lines carry coverage in alpha, so blending with SRC_ALPHA is enabled. Line n=1 also has
// alpha 0.5 itself.
void smoothLinesCell() {
  cell(4, 0.15f, 0.15f, 0.2f);
  overlay();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  const float widths[] = {1.0f, 1.0f, 2.0f, 3.5f, 6.0f};
  for (int n = 0; n < 5; ++n) {
    glColor4f(1.0f, 1.0f - 0.15f * n, 0.4f + 0.1f * n, n == 1 ? 0.5f : 1.0f);
    glLineWidth(widths[n]);
    const float angle = 3.0f + n * 19.0f;
    const float c = std::cos(angle * PI / 180), s = std::sin(angle * PI / 180);
    glBegin(GL_LINES);
    vertex2(6 + n * 5, 114 - n * 3);
    vertex2(6 + n * 5 + 145 * c, 114 - n * 3 - 105 * s);
    glEnd();
  }
  // An arc of short segments, as the overlay's arcs are drawn.
  glLineWidth(1.5f);
  glColor4f(0.4f, 1.0f, 0.5f, 1.0f);
  glBegin(GL_LINES);
  // 18 segments of 10 degrees around (110, 60). Positive sine means larger y, which vertex2 places
  // lower, so the half circle lies below the centre.
  for (int a = 0; a < 180; a += 10) {
    const float a0 = a * PI / 180, a1 = (a + 10) * PI / 180;
    vertex2(110 + 40 * std::cos(a0), 60 + 40 * std::sin(a0));
    vertex2(110 + 40 * std::cos(a1), 60 + 40 * std::sin(a1));
  }
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_BLEND);
  glLineWidth(1.0f);
}

void glowCopyCell(const Textures& t, const Mesh& sphere) {
  // Draw a picture into the cell's lower-left 64x64 corner, copy it, then lay
  // the copy over the whole cell twice, added, as the greetings scene does.
  cell(5, 0.2f, 0.5f, 0.9f);
  // The cell's corner is recomputed the same way as in cell(), because glCopyTexImage2D takes
  // window coordinates.
  const int x = (5 % COLUMNS) * CELL_WIDTH;
  const int y = HEIGHT - (5 / COLUMNS + 1) * CELL_HEIGHT;
  // The 64x64 viewport makes the sphere picture cover exactly the region that is copied.
  glViewport(x, y, 64, 64);
  perspective(60);
  glTranslatef(0.0f, 0.0f, -2.6f);
  glRotatef(40, 1.0f, 1.0f, 0.0f);
  texturing(t.rings, GL_REPLACE, true);
  drawMesh(sphere, GL_QUADS, false, true);
  noTexturing();
  glBindTexture(GL_TEXTURE_2D, t.glow);
  glReadBuffer(GL_BACK);
  // Replaces the glow texture's level 0 with the 64x64 back-buffer pixels at the cell corner.
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, x, y, 64, 64, 0);
  // Back to the full cell; the scissor from cell() still limits the clear to this cell, erasing
  // the sphere drawn there.
  glViewport(x, y, CELL_WIDTH, CELL_HEIGHT);
  glClearColor(0.1f, 0.0f, 0.2f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  overlay();
  glEnable(GL_BLEND);
  // Additive blend scaled by source alpha, so the second copy adds at 0.6.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, t.glow);
  // Stretched so that the texture's edges (and the border beyond) are magnified.
  const float spans[2][4] = {{10, 10, 80, 110}, {70, 5, 155, 115}};
  for (int n = 0; n < 2; ++n) {
    const float* r = spans[n];
    glColor4f(1.0f, 1.0f, 1.0f, n == 0 ? 1.0f : 0.6f);
    // The second quad's coordinates run 0.15 past each edge, so GL_CLAMP sampling beyond the
    // texture shows.
    const float lo = n == 0 ? 0.0f : -0.15f, hi = n == 0 ? 1.0f : 1.15f;
    glBegin(GL_QUADS);
    glTexCoord2f(lo, hi);
    vertex2(r[0], r[1]);
    glTexCoord2f(hi, hi);
    vertex2(r[2], r[1]);
    glTexCoord2f(hi, lo);
    vertex2(r[2], r[3]);
    glTexCoord2f(lo, lo);
    vertex2(r[0], r[3]);
    glEnd();
  }
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

void mipmapCell(const Textures& t) {
  cell(6, 0.0f, 0.0f, 0.0f);
  overlay();
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBindTexture(GL_TEXTURE_2D, t.checker);
  // Wrap mode belongs to the texture object; the plane below uses coordinates up to 4 and 12,
  // which need repeat.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // The texture at 1/2, 1/4 and 1/8 of its size (exact levels 1, 2, 3).
  const float sizes[] = {64, 32, 16};
  float left = 2;
  for (float s : sizes) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    vertex2(left, 2);
    glTexCoord2f(1, 1);
    vertex2(left + s * 0.5f * 2, 2);
    glTexCoord2f(1, 0);
    vertex2(left + s * 0.5f * 2, 2 + s * 0.5f * 2 * 0.75f);
    glTexCoord2f(0, 0);
    vertex2(left, 2 + s * 0.5f * 2 * 0.75f);
    glEnd();
    left += s + 4;
  }
  // A plane receding in perspective: every level in turn.
  perspective(60);
  // perspective enables culling, so it is turned off here to keep the plane visible whichever way
  // it winds after the rotation.
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glTranslatef(0.0f, -0.6f, -2.0f);
  glRotatef(-75, 1.0f, 0.0f, 0.0f);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-2.0f, -1.0f, 0.0f);
  glTexCoord2f(4, 0);
  glVertex3f(2.0f, -1.0f, 0.0f);
  glTexCoord2f(4, 12);
  glVertex3f(2.0f, 14.0f, 0.0f);
  glTexCoord2f(0, 12);
  glVertex3f(-2.0f, 14.0f, 0.0f);
  glEnd();
  // GL_CLAMP on a mipmapped texture, as useSingle leaves the generated ones.
  overlay();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, t.rings);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glBegin(GL_QUADS);
  glTexCoord2f(-0.2f, 1.2f);
  vertex2(110, 4);
  glTexCoord2f(1.2f, 1.2f);
  vertex2(156, 4);
  glTexCoord2f(1.2f, -0.2f);
  vertex2(156, 44);
  glTexCoord2f(-0.2f, -0.2f);
  vertex2(110, 44);
  glEnd();
  // These are the default values, restored because the rings texture object keeps the clamp and
  // later cells draw it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glDisable(GL_TEXTURE_2D);
}

// Unit 0 replaces with the plain texture, and unit 1 adds the rings on top. Coordinates are given
// per unit through the entry points, with unit 1 seeing only part of the rings.
void dualExplicitCell(const Textures& t, const Entry& entry) {
  cell(7, 0.0f, 0.0f, 0.0f);
  overlay();
  entry.activeTexture(GL_TEXTURE0_ARB);
  texturing(t.plain, GL_REPLACE, false);
  entry.activeTexture(GL_TEXTURE1_ARB);
  texturing(t.rings, GL_ADD, false);
  glColor4f(1, 1, 1, 1);
  const float corners[4][4] = {{10, 10, 0, 1}, {150, 10, 1, 1}, {150, 110, 1, 0}, {10, 110, 0, 0}};
  glBegin(GL_QUADS);
  for (const auto& c : corners) {
    entry.multiTexCoord(GL_TEXTURE0_ARB, c[2], c[3]);
    entry.multiTexCoord(GL_TEXTURE1_ARB, c[2] * 0.5f + 0.1f, c[3] * 0.7f);
    vertex2(c[0], c[1]);
  }
  glEnd();
  // Unit 1 is still active here, so this disables its texturing before switching back; noTexturing
  // then clears unit 0. Reversing the order would leave unit 1 enabled for later cells.
  glDisable(GL_TEXTURE_2D);
  entry.activeTexture(GL_TEXTURE0_ARB);
  noTexturing();
}

// Unit 0 takes the checker through the mesh's coordinates, and unit 1 multiplies in sphere-mapped
// rings.
void dualSphereCell(const Textures& t, const Entry& entry, const Mesh& sphere) {
  cell(8, 0.0f, 0.1f, 0.1f);
  perspective(60);
  glTranslatef(0.0f, 0.0f, -2.8f);
  glRotatef(70, 0.2f, 1.0f, 0.1f);
  glScalef(1.4f, 1.0f, 1.0f);
  entry.activeTexture(GL_TEXTURE0_ARB);
  texturing(t.checker, GL_REPLACE, false);
  entry.activeTexture(GL_TEXTURE1_ARB);
  texturing(t.rings, GL_MODULATE, true);
  drawMesh(sphere, GL_QUADS, true, true);
  // Texture generation is per unit, so unit 1's is switched off while it is still active.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  entry.activeTexture(GL_TEXTURE0_ARB);
  noTexturing();
}

// The left quad (MODULATE) multiplies the texture by the vertex colours, and the right quad (ADD)
// adds them. They are 72 units wide at left 5 and 83.
void singleUnitCell(const Textures& t) {
  cell(9, 0.2f, 0.2f, 0.2f);
  overlay();
  const GLenum modes[2] = {GL_MODULATE, GL_ADD};
  for (int n = 0; n < 2; ++n) {
    texturing(t.plain, modes[n], false);
    const float left = 5 + n * 78;
    glBegin(GL_QUADS);
    glColor4f(1.0f, 0.2f, 0.2f, 1.0f);
    glTexCoord2f(0, 1);
    vertex2(left, 10);
    glColor4f(0.2f, 1.0f, 0.2f, 1.0f);
    glTexCoord2f(1, 1);
    vertex2(left + 72, 10);
    glColor4f(0.2f, 0.2f, 1.0f, 1.0f);
    glTexCoord2f(1, 0);
    vertex2(left + 72, 110);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glTexCoord2f(0, 0);
    vertex2(left, 110);
    glEnd();
  }
  noTexturing();
}

// The same quad index list is drawn as a loop, as a strip and as separate pairs. GL_LINES pairs
// the indices, so each quad gives the edges a to a+1 and b+1 to b. Depth writes are off so
// translucent lines don't hide each other.
void linePrimitivesCell(const Mesh& sphere) {
  cell(10, 0.6f, 0.6f, 0.65f);
  perspective(60);
  // The mesh's line modes: smooth one-pixel lines, blended, no depth writes.
  const GLenum primitives[3] = {GL_LINE_LOOP, GL_LINE_STRIP, GL_LINES};
  const float colours[3][4] = {{1, 1, 1, 0.5f}, {0, 0, 0, 0.3f}, {0.1f, 0.1f, 0.6f, 0.6f}};
  for (int n = 0; n < 3; ++n) {
    glLoadIdentity();
    glTranslatef(-1.3f + n * 1.3f, 0.0f, -3.0f);
    glRotatef(20.0f + 35.0f * n, 1.0f, 0.5f, 0.0f);
    glScalef(0.6f, 0.6f, 0.6f);
    glEnable(GL_BLEND);
    glColor4fv(colours[n]);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    drawMesh(sphere, primitives[n], false, false);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }
  // Triangles over the quad index list, blended.
  glLoadIdentity();
  glTranslatef(0.0f, -1.1f, -3.0f);
  glRotatef(-60, 1.0f, 0.0f, 0.0f);
  glScalef(1.6f, 0.5f, 0.3f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0.9f, 0.3f, 0.1f, 0.25f);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  // The 1536 indices read three at a time make 512 triangles, which cross quad boundaries.
  drawMesh(sphere, GL_TRIANGLES, false, false);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

// farSphere's indices all start at 70000, so GL_UNSIGNED_INT indexing is required. Normals are not
// passed.
void indexedMeshCell(const Textures& t, const Mesh& farSphere) {
  cell(11, 0.05f, 0.1f, 0.05f);
  perspective(50);
  glTranslatef(0.0f, 0.0f, -3.0f);
  glRotatef(-30, 1.0f, 0.0f, 0.3f);
  glScalef(1.5f, 1.1f, 1.1f);
  texturing(t.plain, GL_REPLACE, false);
  drawMesh(farSphere, GL_QUADS, true, false);
  noTexturing();
}

void blendingCell() {
  cell(12, 0.3f, 0.3f, 0.3f);
  overlay();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Each row gives left, top, right and bottom in overlay units, then r, g, b, a.
  const float quads[3][8] = {
      {10, 10, 90, 80, 1, 0, 0, 0.5f}, {50, 30, 130, 100, 0, 1, 0, 0.5f}, {30, 50, 110, 115, 0, 0, 1, 0.75f}};
  for (const auto& q : quads) {
    glColor4f(q[4], q[5], q[6], q[7]);
    glBegin(GL_QUADS);
    vertex2(q[0], q[1]);
    vertex2(q[2], q[1]);
    vertex2(q[2], q[3]);
    vertex2(q[0], q[3]);
    glEnd();
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  // Each additive quad's top-left moves in by 8, so the area near (155, 60) is covered by all four
  // quads and receives four adds.
  for (int n = 0; n < 4; ++n) {
    glColor4f(0.8f, 0.4f, 0.1f, 0.3f);
    glBegin(GL_QUADS);
    vertex2(100 + n * 8, 5 + n * 8);
    vertex2(155, 5 + n * 8);
    vertex2(155, 60);
    vertex2(100 + n * 8, 60);
    glEnd();
  }
  glDisable(GL_BLEND);
}

void depthCell() {
  cell(13, 0.0f, 0.0f, 0.0f);
  perspective(60);
  // LEQUAL is set only for this cell and put back to LESS at the end.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  // Two planes through each other.
  glTranslatef(0.0f, 0.0f, -3.0f);
  glPushMatrix();
  glRotatef(35, 0.0f, 1.0f, 0.0f);
  glColor4f(0.9f, 0.2f, 0.2f, 1.0f);
  glBegin(GL_QUADS);
  glVertex3f(-1.2f, -0.9f, 0.0f);
  glVertex3f(1.2f, -0.9f, 0.0f);
  glVertex3f(1.2f, 0.9f, 0.0f);
  glVertex3f(-1.2f, 0.9f, 0.0f);
  glEnd();
  glPopMatrix();
  glPushMatrix();
  glRotatef(-35, 0.0f, 1.0f, 0.0f);
  glColor4f(0.2f, 0.9f, 0.3f, 1.0f);
  glBegin(GL_QUADS);
  glVertex3f(-1.2f, -0.6f, 0.0f);
  glVertex3f(1.2f, -0.6f, 0.0f);
  glVertex3f(1.2f, 0.6f, 0.0f);
  glVertex3f(-1.2f, 0.6f, 0.0f);
  glEnd();
  glPopMatrix();
  // Drawn without depth writes, then a quad behind it that still shows through.
  glDepthMask(GL_FALSE);
  glColor4f(0.2f, 0.3f, 1.0f, 1.0f);
  glBegin(GL_QUADS);
  glVertex3f(-0.4f, -1.0f, 0.5f);
  glVertex3f(0.4f, -1.0f, 0.5f);
  glVertex3f(0.4f, 0.2f, 0.5f);
  glVertex3f(-0.4f, 0.2f, 0.5f);
  glEnd();
  glDepthMask(GL_TRUE);
  glColor4f(1.0f, 1.0f, 0.2f, 1.0f);
  glBegin(GL_QUADS);
  glVertex3f(-0.2f, -0.8f, 0.3f);
  glVertex3f(0.2f, -0.8f, 0.3f);
  glVertex3f(0.2f, -0.4f, 0.3f);
  glVertex3f(-0.2f, -0.4f, 0.3f);
  glEnd();
  glDepthFunc(GL_LESS);
}

void scissorCell() {
  cell(14, 0.1f, 0.1f, 0.1f);
  const int x = (14 % COLUMNS) * CELL_WIDTH;
  const int y = HEIGHT - (14 / COLUMNS + 1) * CELL_HEIGHT;
  // A clear confined to a box, then a quad clipped by a smaller one.
  glScissor(x + 20, y + 15, 90, 60);
  glClearColor(0.2f, 0.5f, 0.9f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(x + 60, y + 40, 80, 70);
  overlay();
  glColor4f(1.0f, 0.6f, 0.1f, 1.0f);
  glBegin(GL_QUADS);
  vertex2(0, 0);
  vertex2(160, 0);
  vertex2(160, 120);
  vertex2(0, 120);
  glEnd();
  // Restores the cell's scissor so later drawing isn't clipped to the small box.
  glScissor(x, y, CELL_WIDTH, CELL_HEIGHT);
}

void cullingCell() {
  cell(15, 0.0f, 0.0f, 0.05f);
  perspective(60);
  glTranslatef(0.0f, 0.0f, -3.5f);
  glRotatef(30, 1.0f, 0.0f, 0.0f);
  glRotatef(40, 0.0f, 1.0f, 0.0f);
  // A cube whose faces each have their own colour, outside counter-clockwise;
  // with culling on, only the near faces show, even with no depth test.
  glDisable(GL_DEPTH_TEST);
  static const float faces[6][4][3] = {
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
      {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
      {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}};
  static const float colours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
  glBegin(GL_QUADS);
  for (int f = 0; f < 6; ++f) {
    glColor3f(colours[f][0], colours[f][1], colours[f][2]);
    for (const auto& v : faces[f]) glVertex3f(v[0], v[1], v[2]);
  }
  glEnd();
}

}  // namespace

void drawSheet(const Entry& entry) {
  // Textures and meshes are made by the first call and kept.
  struct Assets {
    Textures textures;
    Mesh sphere;
    Mesh farSphere;
  };
  // The static is initialised once, by the first call. randomState is reset before makeTextures so
  // the checker noise is always the same.
  static const Assets assets = [] {
    randomState = 1;
    return Assets{makeTextures(), makeSphere(24, 16, 0), makeSphere(32, 20, 70000)};  // indices above 65535
  }();
  const Textures& textures = assets.textures;
  const Mesh& sphere = assets.sphere;
  const Mesh& farSphere = assets.farSphere;
  // Set on every call because cell() clears depth with this clear value and later cells depend on
  // LESS.
  glDepthFunc(GL_LESS);
  glClearDepth(1.0);
  glEnable(GL_SCISSOR_TEST);

  quadsCell();
  sphereMeshCell(textures, sphere);
  currentNormalCell(textures);
  wideLinesCell();
  smoothLinesCell();
  glowCopyCell(textures, sphere);
  mipmapCell(textures);
  dualExplicitCell(textures, entry);
  dualSphereCell(textures, entry, sphere);
  singleUnitCell(textures);
  linePrimitivesCell(sphere);
  indexedMeshCell(textures, farSphere);
  blendingCell();
  depthCell();
  scissorCell();
  cullingCell();

  // Leaves the whole frame as viewport and scissor, with scissoring off, before glFinish waits for
  // the drawing to complete.
  glViewport(0, 0, WIDTH, HEIGHT);
  glScissor(0, 0, WIDTH, HEIGHT);
  glDisable(GL_SCISSOR_TEST);
  glFinish();
}

// The one-pixel read after each sheet waits for that sheet's drawing to finish before the next
// starts. The result is elapsed milliseconds divided by repeats, so repeats must be positive.
double timeSheet(const Entry& entry, int repeats, double (*milliseconds)()) {
  unsigned char pixel[4];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const double start = milliseconds();
  for (int n = 0; n < repeats; ++n) {
    drawSheet(entry);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  }
  return (milliseconds() - start) / repeats;
}

}  // namespace glsheet
