// Special values, values known exactly, the constant tables, and the bits
// recorded for fixed argument sets (the same on every platform).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "case_names.h"
#include "maths/maths.h"
#include "maths/maths_tables.h"
#include "quad_reference.h"
#include "sample_arguments.h"

namespace {

using quad_reference::Quad;

std::uint64_t bitsOf(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

constexpr double NAN_VALUE = __builtin_nan("");  // 0x7ff8000000000000
constexpr double INF = HUGE_VAL;

struct Expected {
  const char* function;
  double (*f)(double);
  double argument;
  double result;  // compared bit for bit: -0 is not +0, NaN is the one quiet NaN
};

void PrintTo(const Expected& e, std::ostream* out) { *out << e.function << "(" << std::hexfloat << e.argument << ")"; }

class MathsValue : public ::testing::TestWithParam<Expected> {};

TEST_P(MathsValue, IsExactlyTheExpectedBits) {
  const Expected& e = GetParam();
  const double result = e.f(e.argument);
  EXPECT_EQ(bitsOf(result), bitsOf(e.result))
      << e.function << "(" << std::hexfloat << e.argument << ") = " << result << ", expected " << e.result;
}

// Zeros, infinities, NaN, subnormals, the largest double, and the edges of
// exp2's range: results with their sign.
const Expected SPECIAL_VALUES[] = {
    {"sin", maths::sin, 0.0, 0.0},
    {"sin", maths::sin, -0.0, -0.0},
    {"sin", maths::sin, INF, NAN_VALUE},
    {"sin", maths::sin, -INF, NAN_VALUE},
    {"sin", maths::sin, NAN_VALUE, NAN_VALUE},
    {"sin", maths::sin, -NAN_VALUE, NAN_VALUE},
    {"sin", maths::sin, 0x1p-1074, 0x1p-1074},
    {"sin", maths::sin, -0x1.fffffffffffffp-1023, -0x1.fffffffffffffp-1023},
    {"sin", maths::sin, 0x1.fffffffffffffp-28, 0x1.fffffffffffffp-28},
    {"cos", maths::cos, 0.0, 1.0},
    {"cos", maths::cos, -0.0, 1.0},
    {"cos", maths::cos, INF, NAN_VALUE},
    {"cos", maths::cos, NAN_VALUE, NAN_VALUE},
    {"cos", maths::cos, -0x1p-1074, 1.0},
    {"tan", maths::tan, 0.0, 0.0},
    {"tan", maths::tan, -0.0, -0.0},
    {"tan", maths::tan, -INF, NAN_VALUE},
    {"tan", maths::tan, NAN_VALUE, NAN_VALUE},
    {"tan", maths::tan, -0x1p-1074, -0x1p-1074},
    {"acos", maths::acos, 1.0, 0.0},
    {"acos", maths::acos, -1.0, 0x1.921fb54442d18p+1},
    {"acos", maths::acos, 0.0, 0x1.921fb54442d18p+0},
    {"acos", maths::acos, -0.0, 0x1.921fb54442d18p+0},
    {"acos", maths::acos, 0x1p-1074, 0x1.921fb54442d18p+0},
    {"acos", maths::acos, 0x1.0000000000001p+0, NAN_VALUE},
    {"acos", maths::acos, -0x1.0000000000001p+0, NAN_VALUE},
    {"acos", maths::acos, INF, NAN_VALUE},
    {"acos", maths::acos, NAN_VALUE, NAN_VALUE},
    {"exp2", maths::exp2, 0.0, 1.0},
    {"exp2", maths::exp2, -0.0, 1.0},
    {"exp2", maths::exp2, INF, INF},
    {"exp2", maths::exp2, -INF, 0.0},
    {"exp2", maths::exp2, NAN_VALUE, NAN_VALUE},
    {"exp2", maths::exp2, 1024.0, INF},
    {"exp2", maths::exp2, DBL_MAX, INF},
    {"exp2", maths::exp2, -DBL_MAX, 0.0},
    {"exp2", maths::exp2, 0x1.fffffffffffffp+9, 0x1.ffffffffffd3ap+1023},
    {"exp2", maths::exp2, -1074.0, 0x1p-1074},
    {"exp2", maths::exp2, -1074.5, 0x1p-1074},
    {"exp2", maths::exp2, -1075.0, 0.0},  // exactly half the smallest subnormal: ties to even
    {"exp2", maths::exp2, -1075.5, 0.0},
    {"exp2", maths::exp2, -1022.5, 0x0.b504f333f9de6p-1022},
    {"exp2", maths::exp2, -0x1.ff00000000008p+9, 0x0.ffffffffff4e9p-1022},
    {"exp2", maths::exp2, 0x1p-61, 1.0},
    {"exp2", maths::exp2, -0x1p-61, 1.0},
};
INSTANTIATE_TEST_SUITE_P(Special, MathsValue, ::testing::ValuesIn(SPECIAL_VALUES), testsupport::PrintedName());

// Correctly rounded values worked out in exact rational arithmetic (and, for
// the famous ones, found in the literature): pi's double and its fractions,
// sin(1e22), the largest double, and the double nearest to a multiple of
// pi/2 of all (6381956970095103 2^797, Kahan and McDonald), whose reduced
// argument is 2^-61 of its size.
const Expected KNOWN_VALUES[] = {
    {"sin", maths::sin, 0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53},
    {"cos", maths::cos, 0x1.921fb54442d18p+1, -1.0},
    {"tan", maths::tan, 0x1.921fb54442d18p+1, -0x1.1a62633145c07p-53},
    {"sin", maths::sin, 0x1.921fb54442d18p+0, 1.0},
    {"cos", maths::cos, 0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54},
    {"tan", maths::tan, 0x1.921fb54442d18p+0, 0x1.d02967c31cdb5p+53},
    {"sin", maths::sin, 0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1},
    {"cos", maths::cos, 0x1.921fb54442d18p-1, 0x1.6a09e667f3bcdp-1},
    {"tan", maths::tan, 0x1.921fb54442d18p-1, 0x1.fffffffffffffp-1},
    {"sin", maths::sin, 0x1.0c152382d7365p-1, 0x1.fffffffffffffp-2},
    {"cos", maths::cos, 0x1.0c152382d7366p+0, 0x1.ffffffffffffep-2},
    {"tan", maths::tan, 0x1.0c152382d7366p+0, 0x1.bb67ae8584cacp+0},
    {"sin", maths::sin, 1.0, 0x1.aed548f090ceep-1},
    {"cos", maths::cos, 1.0, 0x1.14a280fb5068cp-1},
    {"tan", maths::tan, 1.0, 0x1.8eb245cbee3a6p+0},
    {"sin", maths::sin, 1e22, -0x1.b453ab76bf397p-1},
    {"cos", maths::cos, 1e22, 0x1.0be2cef01c8f4p-1},
    {"tan", maths::tan, 1e22, -0x1.a0f79c1b6b257p+0},
    {"sin", maths::sin, 0x1.6ac5b262ca1ffp+849, 1.0},
    {"cos", maths::cos, 0x1.6ac5b262ca1ffp+849, -0x1.14ae72e6ba22fp-61},
    {"tan", maths::tan, 0x1.6ac5b262ca1ffp+849, -0x1.d9ba9a7975636p+60},
    {"sin", maths::sin, DBL_MAX, 0x1.452fc98b34e97p-8},
    {"cos", maths::cos, -DBL_MAX, -0x1.fffe62ecfab75p-1},
    {"tan", maths::tan, DBL_MAX, -0x1.4530cfe729484p-8},
    {"sin", maths::sin, 0x1p20, 0x1.526ccb2fc8656p-2},
    {"cos", maths::cos, 0x1p20, 0x1.e33ada92fe2aep-1},
    {"tan", maths::tan, 0x1p20, 0x1.6692e5779206fp-2},
    {"sin", maths::sin, 216000000.0, -0x1.ee2617b6a1fa3p-1},  // 600^3, the fountain's last cube
    {"cos", maths::cos, 216000000.0, -0x1.0c097ba765679p-2},
    {"tan", maths::tan, 216000000.0, 0x1.d7f51eb0e1969p+1},
    {"acos", maths::acos, 0.5, 0x1.0c152382d7366p+0},
    {"acos", maths::acos, -0.5, 0x1.0c152382d7366p+1},
    {"acos", maths::acos, 0x1.6a09e667f3bcdp-1, 0x1.921fb54442d18p-1},
    {"acos", maths::acos, 0.1, 0x1.787b22ce3f590p+0},
    {"acos", maths::acos, -0.9, 0x1.586476251e745p+1},
    {"acos", maths::acos, 0x1.ffffffffffffep-1, 0x1.6a09e667f3bcdp-26},
    {"acos", maths::acos, -0x1.fffffffffffffp-1, 0x1.921fb52442d18p+1},
    {"exp2", maths::exp2, 0.5, 0x1.6a09e667f3bcdp+0},
    {"exp2", maths::exp2, -0.5, 0x1.6a09e667f3bcdp-1},
    {"exp2", maths::exp2, 1.0 / 3.0, 0x1.428a2f98d728bp+0},
    {"exp2", maths::exp2, 0.1, 0x1.125fbee250664p+0},
    {"exp2", maths::exp2, 1023.5, 0x1.6a09e667f3bcdp+1023},
};
INSTANTIATE_TEST_SUITE_P(Known, MathsValue, ::testing::ValuesIn(KNOWN_VALUES), testsupport::PrintedName());

TEST(MathsExp2, PowersOfTwoAreExactOverTheWholeRange) {
  for (int n = -1074; n <= 1023; ++n) EXPECT_EQ(maths::exp2(n), std::ldexp(1.0, n)) << n;
  // Each half-step is sqrt(2) times the one before, to the ulp.
  const double root2 = std::sqrt(2.0);  // IEEE square roots are correctly rounded
  for (int n = -1022; n <= 1022; ++n) EXPECT_EQ(maths::exp2(n + 0.5), std::ldexp(root2, n)) << n;
}

// The results for fixed argument sets, as recorded on Linux (x86-64, GCC;
// the same under Wine from mingw-w64's build of te_maths_print): the same
// digests on every platform and compiler are the point of the library. The
// sets are those of te_maths_print: the show's ranges, then every binade.
TEST(MathsBits, AreTheSameAsRecorded) {
  struct Set {
    const char* name;
    double (*f)(double);
    double low, high;
    int lowBinade, highBinade;
    std::uint64_t digest;
  };
  const Set sets[] = {
      {"sin", maths::sin, -10.0, 10.0, -30, 1023, 0x48124579562dba04u},
      {"cos", maths::cos, -10.0, 10.0, -30, 1023, 0x9ca0830bd74ba45bu},
      {"tan", maths::tan, -10.0, 10.0, -30, 1023, 0x2d558a16792e5985u},
      {"acos", maths::acos, -1.0, 1.0, -60, -1, 0x92c409ab0b963648u},
      {"exp2", maths::exp2, -12.0, 12.0, -60, 10, 0x012a204a87a1d589u},
  };
  for (const Set& set : sets) {
    SampleArguments arguments(2024);
    std::uint64_t digest = 0xcbf29ce484222325u;  // FNV-1a over the results' bytes
    auto mix = [&](double x) {
      const std::uint64_t bits = bitsOf(set.f(x));
      for (int i = 0; i < 8; ++i) digest = (digest ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3u;
    };
    for (int i = 0; i < 20000; ++i) mix(arguments.uniform(set.low, set.high));
    for (int i = 0; i < 5000; ++i) mix(arguments.binades(set.lowBinade, set.highBinade, true));
    EXPECT_EQ(digest, set.digest) << set.name << std::hex << " digest 0x" << digest;
  }
}

// The generated constants against the binary128 reference: a fault in the
// generator or a damaged table shows here.
TEST(MathsTables, ConstantsMatchTheReference) {
  using namespace maths::detail;
  auto value = [](DoubleDouble d) { return static_cast<Quad>(d.hi) + d.lo; };
  auto relativeError = [](Quad a, Quad b) {
    const Quad e = b == 0 ? a : (a - b) / b;
    return static_cast<double>(e < 0 ? -e : e);
  };
  const Quad pi = quad_reference::pi();
  EXPECT_LT(relativeError(value(PI), pi), 0x1p-105);
  EXPECT_LT(relativeError(value(HALF_PI), pi / 2), 0x1p-105);
  Quad pieces = 0;
  for (double piece : HALF_PI_PIECES) pieces += piece;
  EXPECT_LT(relativeError(pieces, pi / 2), 0x1p-111);
  EXPECT_EQ(TWO_OVER_PI, static_cast<double>(2 / pi));

  // The first 96 bits of 2/pi, as far as binary128 reaches; the rest is
  // checked by the huge arguments below and in the accuracy tests.
  Quad fromBits = 0, weight = 1;
  for (int i = 0; i < 3; ++i) {
    weight /= 4294967296.0;
    fromBits += TWO_OVER_PI_BITS[i] * weight;
  }
  const double truncated = static_cast<double>(2 / pi - fromBits);
  EXPECT_GT(truncated, -0x1p-110);
  EXPECT_LT(truncated, 0x1p-96);

  for (int j = 0; j <= 26; ++j) {
    EXPECT_LT(relativeError(value(SIN_TABLE[j]), quad_reference::sinSeries(j / 32.0)), 0x1p-105) << j;
    EXPECT_LT(relativeError(value(COS_TABLE[j]), quad_reference::cosSeries(j / 32.0)), 0x1p-105) << j;
  }
  // tan(atan(j/64)) = j/64; the slope 1 + (j/64)^2 is at most 2.
  EXPECT_EQ(value(ATAN_TABLE[0]), 0);
  for (int j = 1; j <= 64; ++j) {
    const Quad angle = value(ATAN_TABLE[j]);
    const Quad tangent = quad_reference::sinSeries(angle) / quad_reference::cosSeries(angle);
    EXPECT_LT(relativeError(tangent, static_cast<Quad>(j) / 64), 0x1p-104) << j;
  }
  EXPECT_LT(relativeError(quad_reference::expSeries(value(LN2)), 2), 0x1p-105);
  for (int j = 0; j < 64; ++j)
    EXPECT_LT(relativeError(value(EXP2_TABLE[j]), quad_reference::exp2(j / 64.0)), 0x1p-105) << j;
  for (auto [inverse, n] : {std::pair{INVERSE_3, 3},
                            {INVERSE_5, 5},
                            {INVERSE_6, 6},
                            {INVERSE_7, 7},
                            {INVERSE_24, 24},
                            {INVERSE_120, 120},
                            {INVERSE_720, 720},
                            {INVERSE_5040, 5040}})
    EXPECT_LT(relativeError(value(inverse) * n, 1), 0x1p-105) << n;
}

}  // namespace
