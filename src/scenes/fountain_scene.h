// The sixth scene: a turning dome over a spinning reflective centrepiece and
// eight petals, a fountain of 300 additive particles, pulsing white rings, a
// row of jittered blocks along the bottom edge and two captions.
#pragma once

#include <array>

#include "render/particle_system.h"
#include "sequencer/scene.h"
#include "sequencer/show_services.h"

class FountainScene : public Scene {
 public:
  static constexpr int PARTICLE_COUNT = 300;
  static constexpr int RING_COUNT = 7;
  static constexpr int BLOCK_COUNT = 16;  // 40 units wide each, x = 0 .. 600

  explicit FountainScene(ShowServices& services) : show(services) {}

  // Configures the fountain and spawns its particles (draws from the random source).
  int init() override;
  int render(const FrameInfo& info) override;
  int shutdown() override { return doNothing(); }

  // Size factor s of ring k (0 .. 6) at scene time t: |sin°(30 t + k³)|, 0..1.
  // The ring's outer radius is 350 s, its opacity 0.6 s.
  static float ringScale(float t, int k);
  // Opacity of ring k at scene time t: 0.6 s.
  static float ringOpacity(float t, int k);
  // Top edges (overlay y) of the sixteen bottom blocks, left to right. They do
  // not depend on time.
  static std::array<float, BLOCK_COUNT> blockTops();

  ParticleSystem fountain;

 private:
  ShowServices& show;
};
