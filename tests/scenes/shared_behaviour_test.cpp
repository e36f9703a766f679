// What the scenes share: the GL state every frame of the first five leaves
// behind, and the shared release of the point arrays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "render/overlay.h"
#include "scene_fixture.h"
#include "scenes/credits_scene.h"
#include "scenes/deja_vu_scene.h"
#include "scenes/morph_scene.h"
#include "scenes/swarm_scene.h"
#include "scenes/title_scene.h"

namespace {

// clearColor is what the scene must have written to the presenter. A textAlpha of -1 skips the
// printer checks.
struct SceneCase {
  const char* name;
  std::function<std::unique_ptr<Scene>(ShowServices&)> make;
  Color4 clearColor;  // the background the frame asks for
  float textAlpha;    // printer state the frame leaves for the next caller; -1: untouched
  float textPitch;
};

class SceneFrameState : public ::testing::TestWithParam<SceneCase> {};

// Each frame starts with the presenter's colour set to 0.5 grey. A scene that never sets its
// background therefore fails the colour check.
TEST_P(SceneFrameState, LeavesBalancedMatricesUnitZeroItsBackgroundAndTextState) {
  REQUIRE_GL();
  scenetest::SceneShow& show = scenetest::sharedShow();
  std::unique_ptr<Scene> scene = GetParam().make(show.services);
  scene->init();
  // Drains GL errors left by init or earlier tests, so the check after render sees only errors
  // from render.
  while (glGetError() != GL_NO_ERROR) {
  }

  // A few frames, one of them on a beat row, so that state left behind by one
  // frame meets the next.
  const float times[] = {0.0f, 2.5f, 7.25f};
  for (float t : times) {
    FrameInfo info;
    info.sceneTime = t;
    info.order = 12;
    // Only t = 2.5 gets row 0 of order 12. That is the beat row the morph tests use, so one frame
    // takes the beat path.
    info.row = t > 2.0f && t < 3.0f ? 0 : 1;
    show.presenter.clearColor = Color4{0.5f, 0.5f, 0.5f, 0.5f};
    scenetest::beginFrame(show);
    EXPECT_EQ(scene->render(info), 0);

    SCOPED_TRACE(std::string(GetParam().name) + " at t " + std::to_string(t));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    const Color4 expected = GetParam().clearColor;
    const Color4 chosen = show.presenter.clearColor;
    EXPECT_EQ(chosen.r, expected.r);
    EXPECT_EQ(chosen.g, expected.g);
    EXPECT_EQ(chosen.b, expected.b);
    EXPECT_EQ(chosen.a, expected.a);

    if (GetParam().textAlpha >= 0.0f) {
      EXPECT_EQ(show.text.color.r, 0.0f);
      EXPECT_EQ(show.text.color.a, GetParam().textAlpha);
      EXPECT_EQ(show.text.pitch, GetParam().textPitch);
      // The point size and the spacing are both expected to equal textPitch.
      EXPECT_EQ(show.text.dotSize, GetParam().textPitch);
    }
  }
  scene->shutdown();
  // Sets the far plane back to 100 for the later tests on the shared context.
  setFarPlane(100.0f);
}

// Adapts each scene type to the factory that SceneCase holds.
template <typename SceneType>
std::unique_ptr<Scene> makeScene(ShowServices& services) {
  return std::make_unique<SceneType>(services);
}

INSTANTIATE_TEST_SUITE_P(
    FirstFiveScenes, SceneFrameState,
    ::testing::Values(SceneCase{"swarm", makeScene<SwarmScene>, Color4{0.0f, 0.0f, 0.0f, 0.0f}, -1.0f, 0.0f},
                      SceneCase{"title", makeScene<TitleScene>, Color4{1.0f, 1.0f, 1.0f, 0.0f}, 1.0f, 1.0f},
                      SceneCase{"credits", makeScene<CreditsScene>, Color4{1.0f, 1.0f, 1.0f, 0.0f}, 0.5f, 1.0f},
                      SceneCase{"deja vu", makeScene<DejaVuScene>, Color4{1.0f, 1.0f, 1.0f, 1.0f}, 0.25f, 1.0f},
                      SceneCase{"morph", makeScene<MorphScene>, Color4{1.0f, 1.0f, 1.0f, 0.0f}, 1.0f, 1.0f}),
    [](const ::testing::TestParamInfo<SceneCase>& param) {
      // The case names become test names, which cannot contain spaces, so "deja vu" becomes
      // deja_vu.
      std::string name = param.param.name;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

// Uses a local show with only the meshes built, not the shared one, and does not call REQUIRE_GL.
// Shutdown must return 0 both before init and after it.
TEST(PointArrayScenes, InitAllocatesAndTheSharedShutdownReleases) {
  scenetest::SceneShow show;
  RandomSource random;
  buildMeshes(show.meshes, random, [] {});

  DejaVuScene dejaVu(show.services);
  MorphScene morph(show.services);
  // Releasing before init is harmless.
  EXPECT_EQ(dejaVu.shutdown(), 0);
  EXPECT_EQ(morph.shutdown(), 0);

  EXPECT_EQ(dejaVu.init(), 0);
  ASSERT_EQ(dejaVu.anchors().size(), 4u);
  EXPECT_EQ(dejaVu.anchors()[0].z, -20.0f);
  EXPECT_EQ(dejaVu.anchors()[1].z, 20.0f);
  EXPECT_EQ(dejaVu.anchors()[3].x, 20.0f);
  EXPECT_EQ(morph.init(), 0);
  EXPECT_EQ(static_cast<int>(morph.morphPoints().size()), show.meshes[3].vertexCount());

  // Both scenes release through the one shared operation.
  Scene& first = dejaVu;
  Scene& second = morph;
  EXPECT_EQ(first.shutdown(), 0);
  EXPECT_EQ(second.shutdown(), 0);
  EXPECT_TRUE(dejaVu.anchors().empty());
  EXPECT_TRUE(morph.morphPoints().empty());
  // A capacity of zero shows that the storage was freed, not just emptied.
  EXPECT_EQ(dejaVu.anchors().capacity(), 0u);
}

}  // namespace
