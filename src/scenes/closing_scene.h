// The last scene: through a window in a white screen the viewer looks out from
// inside a slowly tumbling textured ball; grey frames widen around the window,
// eight centred lines give the title, a dedication and the credits, and after
// 6 s the picture fades to black within 2 s and stays black.
#pragma once

#include <array>
#include <optional>

#include "sequencer/scene.h"
#include "sequencer/show_services.h"

class ClosingScene : public Scene {
 public:
  static constexpr float FADE_START = 6.0f;    // seconds into the scene
  static constexpr float FADE_SECONDS = 2.0f;  // from clear to black

  struct CaptionLine {
    float pitch;  // setDotSize(pitch, pitch) before the line
    float y;      // top of the glyphs, overlay units
    const char* text;
  };
  static const std::array<CaptionLine, 8> CAPTIONS;

  explicit ClosingScene(ShowServices& services) : show(services) {}

  int init() override { return doNothing(); }
  int render(const FrameInfo& info) override;
  int shutdown() override { return doNothing(); }

  // Opacity of the black overlay at scene time t: none up to 6 s inclusive,
  // then (t - 6) * 0.5 up to 8 s inclusive, then 1.
  static std::optional<float> fadeAlpha(float t);

 private:
  ShowServices& show;
};
