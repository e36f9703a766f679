/*
 * Tests HermiteCurve evaluation with named cases: the ends are exact whatever the tangents, zero
 * tangents give the average at the middle, t beyond 1 extrapolates, and tangents alone bend the
 * middle. A separate test checks that evaluate leaves the four basis weights for its t in h00,
 * h01, h10 and h11.
 */
#include "render/hermite_curve.h"

#include <gtest/gtest.h>

namespace {

struct CurveCase {
  const char* name;
  Vector3 p0, p1, t0, t1;
  float t;
  Vector3 expected;
};

// Test names and failure messages show the case by its name.
void PrintTo(const CurveCase& c, std::ostream* out) { *out << c.name; }

class HermiteCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(HermiteCurveTest, EvaluatesTheSegment) {
  const CurveCase& c = GetParam();
  HermiteCurve curve;
  curve.setEnds(c.p0, c.p1);
  curve.setTangents(c.t0, c.t1);
  Vector3 v = curve.evaluate(c.t);
  EXPECT_FLOAT_EQ(v.x, c.expected.x);
  EXPECT_FLOAT_EQ(v.y, c.expected.y);
  EXPECT_FLOAT_EQ(v.z, c.expected.z);
}

const Vector3 ZERO(0, 0, 0);

// At t = 0.5 with zero tangents, h00 = h01 = 0.5, giving the average (3, 2, 2). At t = 2 only h01
// = -16 + 12 = -4 counts, so x = -4.
INSTANTIATE_TEST_SUITE_P(
    Segments, HermiteCurveTest,
    ::testing::Values(
        CurveCase{"StartIsP0WhateverTheTangents", {1, 2, 3}, {-4, 5, 6}, {10, -20, 30}, {7, 8, -9}, 0, {1, 2, 3}},
        CurveCase{"EndIsP1WhateverTheTangents", {1, 2, 3}, {-4, 5, 6}, {10, -20, 30}, {7, 8, -9}, 1, {-4, 5, 6}},
        CurveCase{"ZeroTangentsMidpoint", {2, -4, 6}, {4, 8, -2}, ZERO, ZERO, 0.5f, {3, 2, 2}},
        CurveCase{"ExtrapolatesBeyondTheEnd", ZERO, {1, 0, 0}, ZERO, ZERO, 2, {-4, 0, 0}},
        // At t = 0.5: h10 = 0.125, h11 = -0.125.
        CurveCase{"TangentsBendTheMiddle", ZERO, ZERO, {8, 0, 0}, {0, 8, 0}, 0.5f, {1, -1, 0}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The weights depend only on t, so a default curve suffices. For example, h00 = 2/64 - 3/16 + 1 =
// 0.84375.
TEST(HermiteCurveWeights, LastEvaluationKeepsItsBasisWeights) {
  HermiteCurve curve;
  curve.evaluate(0.25f);
  EXPECT_FLOAT_EQ(curve.h00, 0.84375f);    // 2t^3 - 3t^2 + 1
  EXPECT_FLOAT_EQ(curve.h01, 0.15625f);    // -2t^3 + 3t^2
  EXPECT_FLOAT_EQ(curve.h10, 0.140625f);   // t^3 - 2t^2 + t
  EXPECT_FLOAT_EQ(curve.h11, -0.046875f);  // t^3 - t^2
}

}  // namespace
