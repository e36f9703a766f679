// The program's long-lived objects for the scene tests: the generated meshes
// and textures (built once per test process on the headless context, meshes
// first, then textures, from one random source, as at start-up), a presenter
// that is never opened, helpers that start a frame the way presentation does
// and read the back buffer, and a GL fixture for tests that need only these.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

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
#include "sequencer/show_assets.h"
#include "sequencer/show_services.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_bank.h"
#include "texgen/texture_recipe.h"

namespace scenetest {

struct SceneShow {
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
// program's start-up does it. The caller must have the context (REQUIRE_GL()
// or the SceneTest fixture).
inline SceneShow& sharedShow() {
  static std::unique_ptr<SceneShow> show = [] {
    auto built = std::make_unique<SceneShow>();
    testsupport::resetGlState();
    glDepthFunc(GL_LEQUAL);
    glClearDepth(1.0);
    built->texUnits.init();
    buildShowAssets(built->meshes, built->textures, built->random, [] {});
    return built;
  }();
  return *show;
}

// Starts a frame the way the program does after a present: colour and depth
// cleared, the colour being the presenter's clear colour.
inline void beginFrame(SceneShow& show) {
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

// GL tests on the shared show: the context made current and its state reset
// before every test, skipped (failed in CI) when no context can be had.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::ensureGlContext()) GL_UNAVAILABLE("no GL context");
    testsupport::resetGlState();
    glDepthFunc(GL_LEQUAL);
  }

  static ShowServices& show() { return sharedShow().services; }

  // What the presenter does after a swap: clear colour and depth.
  static void beginFrame(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // RGB at overlay point (x, y): origin top-left, y downwards.
  static std::array<int, 3> overlayPixel(int x, int y) {
    const std::array<std::uint8_t, 4> rgba = testsupport::readPixel(x, 479 - y);
    return {rgba[0], rgba[1], rgba[2]};
  }
};

}  // namespace scenetest
