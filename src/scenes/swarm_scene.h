// The opening scene: generated mesh 2 as one faint line loop through all of
// its vertices, an additive cross sprite drifting around every second or third
// vertex, the figure turning about a wandering axis, under a pulsing black veil.
#pragma once

#include "sequencer/scene.h"
#include "sequencer/show_services.h"

class SwarmScene : public Scene {
 public:
  explicit SwarmScene(ShowServices& services) : show(services) {}

  int init() override { return doNothing(); }
  int render(const FrameInfo& info) override;
  int shutdown() override { return doNothing(); }

  // Opacity 0..1 of the black full-screen veil at t seconds: |sin(60 t deg)|,
  // period 3 s (0 at t = 0, 1 at t = 1.5).
  static float veilAlpha(float t);
  // Index distance from vertex i to the next vertex with a sprite: 2 + the
  // integer part of |2 sin(i deg)|, so 2 or 3.
  static int spriteStep(int i);

 private:
  ShowServices& show;
};
