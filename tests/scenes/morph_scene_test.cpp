/*
 * Tests the morph scene's static helpers and one rendered frame. The helpers are the weight over
 * time, the three-way blend of generated meshes 3, 4 and 5, the beat-driven box placement and the
 * band edges. Blend cases check every vertex against one generated mesh. Box cases copy the random
 * source before the call and replay the draws on the copy, which pins both the values and their
 * order. The GL test repeats the beat check through render on the shared show from the scene
 * fixture.
 */
#include "scenes/morph_scene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "case_names.h"
#include "scene_fixture.h"

namespace {

using scenetest::generatedMeshes;

// Weight 0 should give mesh 3, weight 1 mesh 4 and weight 2 mesh 5, so the mesh index follows from
// the weight.
struct MorphCase {
  float t;
  float weight;
  int mesh;  // the generated mesh the figure equals
};

void PrintTo(const MorphCase& c, std::ostream* out) { *out << c.t << " s"; }

class MorphWeights : public ::testing::TestWithParam<MorphCase> {};

TEST_P(MorphWeights, FigureEqualsOneGeneratedMesh) {
  const MorphCase& c = GetParam();
  const MeshBank& meshes = generatedMeshes();
  const float w = MorphScene::morphWeight(c.t);
  EXPECT_NEAR(w, c.weight, 1e-5f);

  // blendMeshes writes into a buffer the caller sizes. Here the buffer is sized from mesh 3.
  std::vector<Vector3> points(static_cast<std::size_t>(meshes[3].vertexCount()));
  MorphScene::blendMeshes(meshes[3], meshes[4], meshes[5], w, points);
  const Mesh& target = meshes[c.mesh];
  ASSERT_EQ(static_cast<int>(points.size()), target.vertexCount());
  for (int i = 0; i < target.vertexCount(); ++i) {
    const Vector3 expected = target.position(i);
    const Vector3& p = points[static_cast<std::size_t>(i)];
    ASSERT_NEAR(p.x, expected.x, 1e-4f) << "vertex " << i;
    ASSERT_NEAR(p.y, expected.y, 1e-4f) << "vertex " << i;
    ASSERT_NEAR(p.z, expected.z, 1e-4f) << "vertex " << i;
  }
}

// The 21 s case expects the weight back at 1 after it reached 2 at 9 s, so the weight does not
// only rise.
INSTANTIATE_TEST_SUITE_P(ZeroThreeAndNineSeconds, MorphWeights,
                         ::testing::Values(MorphCase{0.0f, 0.0f, 3}, MorphCase{3.0f, 1.0f, 4}, MorphCase{9.0f, 2.0f, 5},
                                           MorphCase{21.0f, 1.0f, 4}),
                         testsupport::PrintedName());

// At weight 0.5, vertex 0 blends 1 and 3 to give x = 2. The shorter mesh has no vertex 1, so
// vertex 1 blends (4, 6, 8) with the origin to give (2, 3, 4).
TEST(MorphBlend, VerticesAShorterMeshLacksComeFromTheOrigin) {
  Mesh longer;
  longer.positions = {Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 6.0f, 8.0f)};
  Mesh shorter;
  shorter.positions = {Vector3(3.0f, 2.0f, 1.0f)};
  std::vector<Vector3> points(2);

  MorphScene::blendMeshes(longer, shorter, longer, 0.5f, points);
  EXPECT_FLOAT_EQ(points[0].x, 2.0f);
  EXPECT_FLOAT_EQ(points[1].x, 2.0f);
  EXPECT_FLOAT_EQ(points[1].y, 3.0f);
  EXPECT_FLOAT_EQ(points[1].z, 4.0f);

  // Above weight 1 the second and third meshes blend.
  MorphScene::blendMeshes(longer, shorter, longer, 1.25f, points);
  // Weight 1.25 is a quarter of the way from the shorter mesh to the longer one. Vertex 0 gives 3
  // + 0.25 × (1 - 3) = 2.5. Vertex 1 gives 0 + 0.25 × 4 = 1.
  EXPECT_FLOAT_EQ(points[0].x, 2.5f);
  EXPECT_FLOAT_EQ(points[1].x, 1.0f);
}

struct BeatCase {
  int order;
  int row;
  bool moves;
};

void PrintTo(const BeatCase& c, std::ostream* out) { *out << "order " << c.order << " row " << c.row; }

class BeatBoxes : public ::testing::TestWithParam<BeatCase> {};

// On a move, each box takes x = 10 + rand % 200 and then y = 100 + rand % 200, box by box. So x
// lies in 10..209 and y in 100..299. On any other row, neither the random state nor any corner may
// change.
TEST_P(BeatBoxes, JumpOnlyOnBeatRowsWithSixDrawsInBoxOrder) {
  const BeatCase& c = GetParam();
  BeatTable beats;
  RandomSource random;
  random.srand(12345u);
  RandomSource reference = random;
  std::array<Point2, MorphScene::BOX_COUNT> corners{};
  // A non-zero corner makes the unchanged-corner check mean something beyond all zeros.
  corners[1] = Point2{55.0f, 155.0f};
  const std::array<Point2, MorphScene::BOX_COUNT> before = corners;

  MorphScene::moveBoxesOnBeat(beats, c.order, c.row, random, corners);

  if (!c.moves) {
    EXPECT_EQ(random.currentState(), reference.currentState());
    for (int k = 0; k < MorphScene::BOX_COUNT; ++k) {
      EXPECT_EQ(corners[static_cast<std::size_t>(k)].x, before[static_cast<std::size_t>(k)].x);
      EXPECT_EQ(corners[static_cast<std::size_t>(k)].y, before[static_cast<std::size_t>(k)].y);
    }
    return;
  }
  for (int k = 0; k < MorphScene::BOX_COUNT; ++k) {
    const float x = static_cast<float>(10 + reference.rand() % 200);
    const float y = static_cast<float>(100 + reference.rand() % 200);
    EXPECT_EQ(corners[static_cast<std::size_t>(k)].x, x) << "box " << k;
    EXPECT_EQ(corners[static_cast<std::size_t>(k)].y, y) << "box " << k;
    EXPECT_GE(x, 10.0f);
    EXPECT_LE(x, 209.0f);
    EXPECT_GE(y, 100.0f);
    EXPECT_LE(y, 299.0f);
  }
  EXPECT_EQ(random.currentState(), reference.currentState());
}

// Orders 3 and 25 lie outside 4..24, the range the beat table test gives for accents. Rows 1 and
// 121 are the non-beat rows of beat orders.
INSTANTIATE_TEST_SUITE_P(OrdersAndRows, BeatBoxes,
                         ::testing::Values(BeatCase{11, 0, true}, BeatCase{13, 120, true}, BeatCase{4, 38, true},
                                           BeatCase{11, 1, false}, BeatCase{3, 0, false}, BeatCase{25, 0, false},
                                           BeatCase{12, 121, false}),
                         testsupport::PrintedName());

// Row 64 of order 12 must use exactly six random draws. The next row, 65, must use none and leave
// the corners as they were.
TEST(BeatBoxes, RenderDrawsSixValuesOnABeatFrameAndNoneBetween) {
  REQUIRE_GL();
  scenetest::SceneShow& show = scenetest::sharedShow();
  MorphScene scene(show.services);
  scene.init();
  show.random.srand(777u);

  FrameInfo beat;
  beat.order = 12;
  beat.row = 64;
  RandomSource reference = show.random;
  for (int draw = 0; draw < 6; ++draw) reference.rand();
  scenetest::beginFrame(show);
  scene.render(beat);
  EXPECT_EQ(show.random.currentState(), reference.currentState());
  const std::array<Point2, MorphScene::BOX_COUNT> placed = scene.boxCorners();
  // A placed box has x of at least 10, so 0 would mean no move took place.
  EXPECT_NE(placed[0].x, 0.0f);

  FrameInfo between = beat;
  between.row = 65;
  scenetest::beginFrame(show);
  scene.render(between);
  EXPECT_EQ(show.random.currentState(), reference.currentState());
  for (int k = 0; k < MorphScene::BOX_COUNT; ++k) {
    EXPECT_EQ(scene.boxCorners()[static_cast<std::size_t>(k)].x, placed[static_cast<std::size_t>(k)].x);
    EXPECT_EQ(scene.boxCorners()[static_cast<std::size_t>(k)].y, placed[static_cast<std::size_t>(k)].y);
  }
  scene.shutdown();
}

struct BandCase {
  int column;
  float top;
  float bottom;
};

TEST(MorphBands, FirstColumnsReachTheStatedEdges) {
  // The tolerance of 0.005 matches the two decimals the edges are given in.
  const BandCase cases[] = {{0, 100.0f, 372.0f}, {1, 104.05f, 378.53f}, {2, 98.36f, 376.34f}, {39, 93.83f, 373.37f}};
  const std::array<MorphScene::BandColumn, MorphScene::BAND_COLUMNS> bands = MorphScene::bandColumns();
  for (const BandCase& c : cases) {
    EXPECT_NEAR(bands[static_cast<std::size_t>(c.column)].top, c.top, 0.005f) << "column " << c.column;
    EXPECT_NEAR(bands[static_cast<std::size_t>(c.column)].bottom, c.bottom, 0.005f) << "column " << c.column;
  }
}

}  // namespace
