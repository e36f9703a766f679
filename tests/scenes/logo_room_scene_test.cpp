#include "scenes/logo_room_scene.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "platform/resources.h"
#include "scene_fixture.h"

namespace {

// A grey image whose byte at (x, y) differs from the byte at (y, x), so a
// swapped row/column order shows.
std::vector<std::uint8_t> patternedImage(std::size_t size) {
  std::vector<std::uint8_t> image(size);
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i % 251 + i / 256 * 7);
  return image;
}

class LogoRoomSceneLogo : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LogoRoomSceneLogo, TexelXYShowsByteYTimes256PlusXInEveryChannelAndBlackPastTheEnd) {
  const std::size_t size = GetParam();
  const std::vector<std::uint8_t> image = patternedImage(size);
  const TextureCanvas canvas = LogoRoomScene::paintLogo(image);
  ASSERT_EQ(canvas.width(), 256);
  ASSERT_EQ(canvas.height(), 256);
  const std::vector<std::uint8_t>& pixels = canvas.pixels();
  int mismatches = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const std::size_t index = static_cast<std::size_t>(y) * 256 + x;
      const int expected = index < size ? image[index] : 0;
      for (int c = 0; c < 3; ++c) {
        if (pixels[index * 3 + c] != expected && ++mismatches <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": " << int(pixels[index * 3 + c])
                        << " instead of " << expected;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The full image, a missing one, short ones (one ending mid-row) and a longer
// one whose extra bytes are ignored.
INSTANTIATE_TEST_SUITE_P(ImageSizes, LogoRoomSceneLogo, ::testing::Values(65536u, 0u, 1000u, 65535u, 70000u),
                         [](const ::testing::TestParamInfo<std::size_t>& p) {
                           return "Bytes" + std::to_string(p.param);
                         });

struct DepthCase {
  std::array<float, 3> eyeZ;
  std::array<int, 3> order;  // far, middle, near
};

void PrintTo(const DepthCase& c, std::ostream* os) {
  *os << "z " << c.eyeZ[0] << ", " << c.eyeZ[1] << ", " << c.eyeZ[2];
}

class LogoRoomSceneSatellites : public ::testing::TestWithParam<DepthCase> {};

TEST_P(LogoRoomSceneSatellites, DrawBackToFront) {
  const DepthCase c = GetParam();
  EXPECT_EQ(LogoRoomScene::satelliteOrder(c.eyeZ), c.order);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, LogoRoomSceneSatellites,
    ::testing::Values(DepthCase{{-5.0f, -5.0f, -5.0f}, {0, 2, 1}},  // equal depths
                      DepthCase{{-7.0f, -6.0f, -5.0f}, {0, 1, 2}}, DepthCase{{-5.0f, -6.0f, -7.0f}, {2, 1, 0}},
                      DepthCase{{-6.0f, -7.0f, -5.0f}, {1, 0, 2}},
                      DepthCase{{-5.0f, -7.0f, -5.0f}, {1, 2, 0}},   // near: the first of the tied largest
                      DepthCase{{-7.0f, -5.0f, -5.0f}, {0, 2, 1}},   // near stays 1 on a tie with 2
                      DepthCase{{-7.0f, -7.0f, -5.0f}, {0, 1, 2}}),  // far: the first of the tied smallest
    [](const ::testing::TestParamInfo<DepthCase>& p) {
      const auto& o = p.param.order;
      return "Case" + std::to_string(p.index) + "Order" + std::to_string(o[0]) + std::to_string(o[1]) +
             std::to_string(o[2]);
    });

using LogoRoomSceneGl = scenetest::SceneTest;

TEST_F(LogoRoomSceneGl, InitUploadsTheLogoResourceWithoutMipmapsAndShutdownReleasesIt) {
  LogoRoomScene scene(show());
  ASSERT_EQ(scene.logo, nullptr);
  scene.init();
  ASSERT_NE(scene.logo, nullptr);
  ASSERT_NE(scene.logo->glName, 0u);
  EXPECT_EQ(scene.burst.count, LogoRoomScene::BURST_COUNT);

  scene.logo->bind();
  GLint minFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  EXPECT_EQ(minFilter, GL_LINEAR);
  std::vector<std::uint8_t> texels(256 * 256 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());

  // Whatever the program carries as "VEXMOR1" (nothing at all is black).
  const std::span<const std::uint8_t> resource = platform::findResource("VEXMOR1");
  int mismatches = 0;
  for (std::size_t i = 0; i < 256 * 256; ++i) {
    const int expected = i < resource.size() ? resource[i] : 0;
    for (int c = 0; c < 3; ++c) mismatches += texels[i * 3 + c] != expected;
  }
  EXPECT_EQ(mismatches, 0);

  scene.shutdown();
  EXPECT_EQ(scene.logo, nullptr);
}

}  // namespace
