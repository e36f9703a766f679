// A fixture for GL tests of the last five scenes: the program's services with
// the generated meshes and textures built once per test process (meshes first,
// then textures, from one random source, as at start-up), and helpers to start
// a frame the way the presenter does and to read overlay pixels back.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "gl_test_context.h"
#include "render/dot_text.h"
#include "render/tex_unit_setup.h"
#include "sequencer/beat_table.h"
#include "sequencer/show_assets.h"
#include "sequencer/show_services.h"
#include "shell/frame_presenter.h"

struct LateSceneAssets {
  FramePresenter presenter;  // never created: only its clear colour is used
  TexUnitSetup texUnits;
  TextPrinter text;
  BeatTable beats;
  TextureBank textures;
  MeshBank meshes;
  RandomSource random;
  ShowServices services{presenter, texUnits, text, beats, textures, meshes, random};

  // Needs the GL context current.
  LateSceneAssets() {
    glDepthFunc(GL_LEQUAL);
    glClearDepth(1.0);
    texUnits.init();
    buildShowAssets(meshes, textures, random, [] {});
  }
};

class LateSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::ensureGlContext()) GTEST_SKIP() << "no GL context";
    testsupport::resetGlState();
    glDepthFunc(GL_LEQUAL);
  }

  static LateSceneAssets& assets() {
    static LateSceneAssets built;
    return built;
  }
  static ShowServices& show() { return assets().services; }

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
