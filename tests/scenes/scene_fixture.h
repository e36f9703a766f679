// The program's long-lived objects for tests of the first five scenes: the
// generated meshes and textures (built once per process on the headless
// context, meshes first, from one random source), a presenter that is never
// opened, and a frame helper that mimics presentation on the back buffer.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gl_test_context.h"
#include "meshgen/mesh_bank.h"
#include "meshgen/mesh_recipe.h"
#include "render/dot_text.h"
#include "render/random_source.h"
#include "render/tex_unit_setup.h"
#include "sequencer/beat_table.h"
#include "sequencer/scene.h"
#include "sequencer/show_services.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_bank.h"
#include "texgen/texture_recipe.h"

namespace earlyscenes {

struct EarlyShow {
  FramePresenter presenter;  // never opened: only clearColor is used
  TexUnitSetup texUnits;
  TextPrinter text;
  BeatTable beats;
  TextureBank textures;
  MeshBank meshes;
  RandomSource random;
  ShowServices services{presenter, texUnits, text, beats, textures, meshes, random};
};

// The generated meshes alone (no GL needed), built once per process.
inline const MeshBank& generatedMeshes() {
  static const MeshBank bank = [] {
    MeshBank built;
    RandomSource random;
    buildMeshes(built, random, [] {});
    return built;
  }();
  return bank;
}

// The whole set, built once per process on the headless context, the way the
// program's start-up does it. The caller must have passed REQUIRE_GL().
inline EarlyShow& sharedShow() {
  static std::unique_ptr<EarlyShow> show = [] {
    auto built = std::make_unique<EarlyShow>();
    testsupport::resetGlState();
    glDepthFunc(GL_LEQUAL);
    glClearDepth(1.0);
    built->texUnits.init();
    buildMeshes(built->meshes, built->random, [] {});
    buildTextures(built->textures, built->random, [] {});
    return built;
  }();
  return *show;
}

// Starts a frame the way the program does after a present: colour and depth
// cleared, the colour being the presenter's clear colour.
inline void beginFrame(EarlyShow& show) {
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  const Color4 c = show.presenter.clearColor;
  glClearColor(c.r, c.g, c.b, c.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// RGB of the back buffer, 640 x 480 x 3 bytes, bottom row first (GL order).
inline std::vector<std::uint8_t> readBackBuffer() {
  std::vector<std::uint8_t> pixels(640u * 480u * 3u);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Window depth (0..1) of the back buffer at (x, y), origin bottom-left.
inline float readDepth(int x, int y) {
  float depth = 0.0f;
  glFinish();
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth;
}

}  // namespace earlyscenes
