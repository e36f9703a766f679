// The seventh scene: a large reflective bar tumbling close to the viewer,
// filled with additive sprites on its vertices, a turning figure with ten
// growing, fading echoes, and a white flash on every beat row of the song.
#pragma once

#include "sequencer/scene.h"
#include "sequencer/show_services.h"

class EchoScene : public Scene {
 public:
  static constexpr int ECHO_COUNT = 10;
  static constexpr float FLASH_ALPHA = 0.65f;

  explicit EchoScene(ShowServices& services) : show(services) {}

  int init() override { return doNothing(); }
  int render(const FrameInfo& info) override;
  int shutdown() override { return doNothing(); }

  // Opacity of echo i (0 .. 9): 0.35 - i / 30, from 0.35 down to 0.05.
  static float echoAlpha(int i);

 private:
  ShowServices& show;
};
