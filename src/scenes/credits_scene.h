// The credits scene: on white, thin 2D line-work (grid strips, a fan of
// swinging lines, two families of circles), generated mesh 1 in three passes,
// spikes and sprites from every seventh vertex, and the credits at the right.
#pragma once

#include <array>
#include <string_view>

#include "sequencer/scene.h"
#include "sequencer/show_services.h"

class CreditsScene : public Scene {
 public:
  // Three first names, each padded to 11 characters (the first and the third
  // with one leading space); right-aligned at x = 500 with pitch 1.
  static constexpr std::array<std::string_view, 3> NAMES = {" ilarion   ", "teodor     ", " mirela    "};
  static constexpr int FAN_LINES = 10;  // k = 0, 3, ..., 27

  explicit CreditsScene(ShowServices& services) : show(services) {}

  int init() override { return doNothing(); }
  int render(const FrameInfo& info) override;
  int shutdown() override { return doNothing(); }

  // Right end x of fan line k (k = 0, 3, ..., 27) at t seconds:
  // 400 + 240 sin(k^2 + 20 t DEG2RAD), with k^2 taken as radians.
  static float fanLineEnd(int k, float t);

 private:
  ShowServices& show;
};
