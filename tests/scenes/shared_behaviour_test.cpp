// What the first five scenes share: their own texts, the GL state every frame
// leaves behind, and the shared release of the point arrays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "early_scenes_fixture.h"
#include "render/overlay.h"
#include "scenes/credits_scene.h"
#include "scenes/deja_vu_scene.h"
#include "scenes/morph_scene.h"
#include "scenes/swarm_scene.h"
#include "scenes/title_scene.h"

namespace {

struct TextCase {
  const char* name;
  std::string_view text;
  std::size_t length;
  std::size_t leadingSpaces;
  std::size_t trailingSpaces;
};

TEST(EarlyScenesTexts, HaveTheirLengthsPaddingAndOnlyPrintableGlyphs) {
  const TextCase cases[] = {
      {"credit line", TitleScene::CREDIT_LINE, 44, 0, 9},
      {"first name", CreditsScene::NAMES[0], 11, 1, std::string_view::npos},
      {"second name", CreditsScene::NAMES[1], 11, 0, std::string_view::npos},
      {"third name", CreditsScene::NAMES[2], 11, 1, std::string_view::npos},
      {"dedication", MorphScene::DEDICATION, 59, 0, 1},
  };
  const Glyph blank{};
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text.size(), c.length);
    EXPECT_EQ(c.text.find_first_not_of(' '), c.leadingSpaces);
    if (c.trailingSpaces != std::string_view::npos) {
      EXPECT_EQ(c.text.size() - 1 - c.text.find_last_not_of(' '), c.trailingSpaces);
    }
    for (char ch : c.text) {
      if (ch != ' ') {
        EXPECT_NE(DotFont::glyphFor(ch), blank) << "character '" << ch << "' has no glyph";
      }
    }
  }
}

struct SceneCase {
  const char* name;
  std::function<std::unique_ptr<Scene>(ShowServices&)> make;
  Color4 clearColor;  // the background the frame asks for
  float textAlpha;    // printer state the frame leaves for the next caller; -1: untouched
  float textPitch;
};

class EarlySceneFrame : public ::testing::TestWithParam<SceneCase> {};

TEST_P(EarlySceneFrame, LeavesBalancedMatricesUnitZeroItsBackgroundAndTextState) {
  REQUIRE_GL();
  earlyscenes::EarlyShow& show = earlyscenes::sharedShow();
  std::unique_ptr<Scene> scene = GetParam().make(show.services);
  scene->init();
  while (glGetError() != GL_NO_ERROR) {
  }

  // A few frames, one of them on a beat row, so that state left behind by one
  // frame meets the next.
  const float times[] = {0.0f, 2.5f, 7.25f};
  for (float t : times) {
    FrameInfo info;
    info.sceneTime = t;
    info.order = 12;
    info.row = t > 2.0f && t < 3.0f ? 0 : 1;
    show.presenter.clearColor = Color4{0.5f, 0.5f, 0.5f, 0.5f};
    earlyscenes::beginFrame(show);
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
      EXPECT_EQ(show.text.dotSize, GetParam().textPitch);
    }
  }
  scene->shutdown();
  setFarPlane(100.0f);
}

template <typename SceneType>
std::unique_ptr<Scene> makeScene(ShowServices& services) {
  return std::make_unique<SceneType>(services);
}

INSTANTIATE_TEST_SUITE_P(
    FirstFiveScenes, EarlySceneFrame,
    ::testing::Values(SceneCase{"swarm", makeScene<SwarmScene>, Color4{0.0f, 0.0f, 0.0f, 0.0f}, -1.0f, 0.0f},
                      SceneCase{"title", makeScene<TitleScene>, Color4{1.0f, 1.0f, 1.0f, 0.0f}, 1.0f, 1.0f},
                      SceneCase{"credits", makeScene<CreditsScene>, Color4{1.0f, 1.0f, 1.0f, 0.0f}, 0.5f, 1.0f},
                      SceneCase{"deja vu", makeScene<DejaVuScene>, Color4{1.0f, 1.0f, 1.0f, 1.0f}, 0.25f, 1.0f},
                      SceneCase{"morph", makeScene<MorphScene>, Color4{1.0f, 1.0f, 1.0f, 0.0f}, 1.0f, 1.0f}),
    [](const ::testing::TestParamInfo<SceneCase>& param) {
      std::string name = param.param.name;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

TEST(PointArrayScenes, InitAllocatesAndTheSharedShutdownReleases) {
  earlyscenes::EarlyShow show;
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
  EXPECT_EQ(dejaVu.anchors().capacity(), 0u);
}

}  // namespace
