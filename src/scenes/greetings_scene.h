// The ninth scene: a tumbling reflective figure on white with a glow made of
// ten ever larger, fainter copies of a captured picture of itself, white bands
// with fine lines at top and bottom, and the greetings scrolling right to left.
#pragma once

#include <string>

#include "render/render_target.h"
#include "sequencer/scene.h"
#include "sequencer/show_services.h"

class GreetingsScene : public Scene {
 public:
  static constexpr int GLOW_COPIES = 10;
  static constexpr int GLOW_TARGET_SIZE = 256;   // pixels per side of the captured corner
  static constexpr float SCROLL_SPEED = 80.0f;   // overlay units per second
  static constexpr float GLOW_SCALE_XY = 1.08f;  // per copy, accumulated
  static constexpr float GLOW_SCALE_Z = 1.1f;
  static const char* const CAPTION;         // 24 characters, the last four spaces
  static const char* const GREETINGS_TEXT;  // 208 characters

  explicit GreetingsScene(ShowServices& services) : show(services) {}

  // Creates the render target (the window's viewport is saved with it) and
  // assigns the greetings text.
  int init() override;
  int render(const FrameInfo& info) override;
  int shutdown() override { return doNothing(); }

  // Opacity of the copy drawn for n = 10, 9, ..., 1: n * 25.5 / 1020, so 0.25
  // for the first (smallest) copy down to 0.025 for the last.
  static float glowAlpha(int n);
  // Left edge of the scroller at scene time t: enters at 640, moves left.
  static float scrollerX(float t);

  std::string greetings;
  RenderTarget glowTarget;

 private:
  // The figure tumbling 60 units away, in perspective.
  void figurePass(float t);

  ShowServices& show;
};
