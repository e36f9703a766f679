// The eighth scene: the viewer inside a tilting, turning cube whose floor shows
// the group's logo over generated texture 6, a translucent reflective ball with
// three fainter satellites drawn back to front, a short-lived particle burst,
// thin lines and circles at the left, and the group's name with a credits line.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "render/particle_system.h"
#include "render/texture.h"
#include "sequencer/scene.h"
#include "sequencer/show_services.h"
#include "texgen/texture_canvas.h"

class LogoRoomScene : public Scene {
 public:
  static constexpr int LOGO_SIZE = 256;                     // pixels per side
  static constexpr int LOGO_BYTES = LOGO_SIZE * LOGO_SIZE;  // one grey byte per pixel, row 0 first
  static constexpr int BURST_COUNT = 50;
  static const char* const GROUP_NAME;    // 12 characters, padded with spaces
  static const char* const CREDITS_LINE;  // 93 characters, ending in a space

  explicit LogoRoomScene(ShowServices& services) : show(services) {}

  // Turns the "VEXMOR1" resource into the logo texture (no mipmaps) and
  // spawns the burst (draws from the random source).
  int init() override;
  int render(const FrameInfo& info) override;
  // Releases the logo record; its GL texture object lives on with the context.
  int shutdown() override;

  // A 256 x 256 canvas with grey byte y * 256 + x of the image in all three
  // channels of pixel (x, y). Bytes beyond the end of a short (or empty)
  // image leave their pixels black.
  static TextureCanvas paintLogo(std::span<const std::uint8_t> grey);

  // Drawing order of the three satellites from the eye-space z of their
  // origins (element 14 of their modelview matrices): far, middle, near.
  // Far is the first smallest z; near starts at satellite 1 and moves to any
  // strictly larger z; equal depths give 0, 2, 1.
  static std::array<int, 3> satelliteOrder(const std::array<float, 3>& eyeZ);

  ParticleSystem burst;
  std::unique_ptr<Texture> logo;  // null before init and after shutdown

 private:
  ShowServices& show;
};
