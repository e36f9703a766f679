// The logo picture: size, a dark ground, a round emblem and its name band.
#include <gtest/gtest.h>

#include <cmath>

#include "logogen/logo.h"
#include "platform/resources.h"

namespace {

int pixel(const std::vector<std::uint8_t>& image, int x, int y) {
  return image[static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)];
}

TEST(Logo, EmbeddedLogoIsTheDrawing) {
  auto embedded = platform::findResource("VEXMOR1");
  auto drawn = logogen::drawLogo();
  ASSERT_EQ(embedded.size(), 65536u);
  EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), drawn.begin()));
}

TEST(Logo, RoundEmblemOnADarkGround) {
  auto image = logogen::drawLogo();
  // Ground: every pixel well outside the emblem is dark grey, not black.
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double radius = std::hypot(x + 0.5 - 128.0, y + 0.5 - 128.0);
      if (radius > 125.0) {
        ASSERT_GE(pixel(image, x, y), 15) << x << "," << y;
        ASSERT_LE(pixel(image, x, y), 50) << x << "," << y;
      }
    }
  }
  // The outer ring: bright all the way round, except at its notches.
  int bright = 0;
  for (int step = 0; step < 360; ++step) {
    double angle = step * 3.14159265358979 / 180.0;
    int x = static_cast<int>(128.0 + 117.0 * std::cos(angle));
    int y = static_cast<int>(128.0 + 117.0 * std::sin(angle));
    bright += pixel(image, x, y) > 150;
  }
  EXPECT_GT(bright, 300);
  EXPECT_LT(bright, 360) << "the ring has notches";
  // The name band across the middle holds lit letters on a dark strip.
  int lit = 0, dark = 0;
  for (int x = 60; x < 196; ++x) {
    int value = pixel(image, x, 128);
    lit += value > 200;
    dark += value < 40;
  }
  EXPECT_GT(lit, 20);
  EXPECT_GT(dark, 20);
}

}  // namespace
