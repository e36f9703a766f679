#include "scenes/deja_vu_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "case_names.h"
#include "render/overlay.h"
#include "scene_fixture.h"

namespace {

using scenetest::beginFrame;
using scenetest::readDepth;
using scenetest::sharedShow;

struct NumberLineCase {
  int y;
  float t;
  const char* text;
};

void PrintTo(const NumberLineCase& c, std::ostream* out) { *out << "y " << c.y << " at " << c.t << " s"; }

class DejaVuNumberColumn : public ::testing::TestWithParam<NumberLineCase> {};

TEST_P(DejaVuNumberColumn, PrintsTwoDecimalsOfTheSwingingValue) {
  const NumberLineCase& c = GetParam();
  EXPECT_EQ(DejaVuScene::numberLine(c.y, c.t), c.text);
}

INSTANTIATE_TEST_SUITE_P(FirstSecondAndLastLines, DejaVuNumberColumn,
                         ::testing::Values(NumberLineCase{150, 0.0f, "-128.68 v"}, NumberLineCase{160, 0.0f, "41.69 v"},
                                           NumberLineCase{410, 0.0f, "439.89 v"},
                                           // A quarter period later the sine has become a cosine.
                                           NumberLineCase{150, 90.0f, "125.87 v"},
                                           NumberLineCase{160, 90.0f, "-185.37 v"},
                                           NumberLineCase{410, 90.0f, "-9.75 v"}),
                         testsupport::PrintedName());

TEST(DejaVuSquares, JitterFollowsTheSinglePrecisionRecurrence) {
  // A jitter kept in double precision drifts away from the sixth square on.
  const float expected[DejaVuScene::SQUARE_COUNT] = {6.86f, 5.08f, -2.76f, 0.21f, 1.47f,
                                                     7.92f, 0.44f, 2.23f,  6.99f, -7.04f};
  const std::array<float, DejaVuScene::SQUARE_COUNT> jitter = DejaVuScene::squareJitter();
  for (int i = 0; i < DejaVuScene::SQUARE_COUNT; ++i) {
    EXPECT_NEAR(jitter[static_cast<std::size_t>(i)], expected[i], 0.005f) << "square " << i;
  }
}

// Eye-space z of a window depth under gluPerspective with near 0.1 and the given far.
double eyeDepth(float windowDepth, double far) {
  const double near = 0.1;
  const double ndc = 2.0 * windowDepth - 1.0;
  return 2.0 * far * near / ((far - near) * ndc - (far + near));
}

TEST(DejaVuFarPlane, FirstFrameDrawsTheFigureWithFar100AndLaterFramesWith200) {
  REQUIRE_GL();
  scenetest::SceneShow& show = sharedShow();
  DejaVuScene scene(show.services);
  scene.init();
  FrameInfo info;  // t = 0: the orbit is unturned

  // A pixel on the centre figure (eye (-10, 0, -50), radius about 8.7), clear
  // of the small figures; the backdrop's depth is cleared before the figure.
  const int x = 237;
  const int y = 290;

  setFarPlane(100.0f);
  beginFrame(show);
  scene.render(info);
  EXPECT_EQ(farDistance, 200.0f);
  const double firstZ = eyeDepth(readDepth(x, y), 100.0);

  beginFrame(show);
  scene.render(info);
  EXPECT_EQ(farDistance, 200.0f);
  const double secondZ = eyeDepth(readDepth(x, y), 200.0);

  // The same surface point, read back through the two projections.
  EXPECT_GT(firstZ, -50.0);
  EXPECT_LT(firstZ, -41.0);
  EXPECT_NEAR(firstZ, secondZ, 1.0);
  scene.shutdown();
}

}  // namespace
