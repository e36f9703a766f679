// Accuracy of the maths library over the arguments the show uses, against
// the system library (glibc here) and the binary128 reference.
//
// Where ours and the system library differ, the reference must show that
// ours is the correctly rounded one. Every 50th argument is also judged
// when the two agree. The double-double values before the last rounding
// are measured against the reference too: their error bounds how close to
// a midpoint an exact value must come before a result could round wrongly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "case_names.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"
#include "quad_reference.h"
#include "sample_arguments.h"

namespace {

using maths::detail::DoubleDouble;
using quad_reference::Quad;
using quad_reference::Verdict;

struct Function {
  const char* name;
  double (*ours)(double);
  double (*system)(double);
  Quad (*reference)(double);
  DoubleDouble (*beforeRounding)(double);  // null where the value comes scaled (exp2)
};

double systemSin(double x) { return std::sin(x); }
double systemCos(double x) { return std::cos(x); }
double systemTan(double x) { return std::tan(x); }
double systemAcos(double x) { return std::acos(x); }
double systemExp2(double x) { return std::exp2(x); }

const Function SIN = {"sin", maths::sin, systemSin, quad_reference::sin, maths::detail::sinDoubleDouble};
const Function COS = {"cos", maths::cos, systemCos, quad_reference::cos, maths::detail::cosDoubleDouble};
const Function TAN = {"tan", maths::tan, systemTan, quad_reference::tan, maths::detail::tanDoubleDouble};
const Function ACOS = {"acos", maths::acos, systemAcos, quad_reference::acos, maths::detail::acosDoubleDouble};
const Function EXP2 = {"exp2", maths::exp2, systemExp2, quad_reference::exp2, nullptr};

enum class Spread { UNIFORM, BINADES };

struct Range {
  const Function* function;
  const char* where;  // what in the show takes arguments from here
  Spread spread;
  double low, high;  // bounds, or the lowest and highest exponents for BINADES
  int count;
};

void PrintTo(const Range& range, std::ostream* out) { *out << range.function->name << " " << range.where; }

// Ranges: overlay circles, mesh angles and cosine interpolation take a few
// radians; the texture sines up to some thousands; the scenes' jitter takes
// exact integer cubes up to 2.2e8 (just under 2^28); the mesh's tan takes
// sines in [-1, 1]; acos takes cosines of angles; exp2 takes pitches in
// octaves (about -6 .. 11). The binade sweeps cover the rest of the domain.
const Range RANGES[] = {
    {&SIN, "few radians", Spread::UNIFORM, -8.0, 8.0, 400000},
    {&SIN, "texture sines", Spread::UNIFORM, -5000.0, 5000.0, 200000},
    {&SIN, "integer cubes", Spread::UNIFORM, 0.0, 268435456.0, 200000},
    {&SIN, "every binade to 2^49", Spread::BINADES, -30, 49, 200000},
    {&COS, "few radians", Spread::UNIFORM, -8.0, 8.0, 400000},
    {&COS, "texture sines", Spread::UNIFORM, -5000.0, 5000.0, 200000},
    {&COS, "integer cubes", Spread::UNIFORM, 0.0, 268435456.0, 200000},
    {&COS, "every binade to 2^49", Spread::BINADES, -30, 49, 200000},
    {&TAN, "sines", Spread::UNIFORM, -1.0, 1.0, 400000},
    {&TAN, "few radians", Spread::UNIFORM, -8.0, 8.0, 200000},
    {&TAN, "every binade to 2^49", Spread::BINADES, -30, 49, 200000},
    {&ACOS, "cosines", Spread::UNIFORM, -1.0, 1.0, 400000},
    {&ACOS, "every binade below 1", Spread::BINADES, -60, -1, 200000},
    {&EXP2, "pitches", Spread::UNIFORM, -12.0, 12.0, 400000},
    {&EXP2, "whole range with subnormals and overflow", Spread::UNIFORM, -1080.0, 1030.0, 200000},
    {&EXP2, "every binade to 2^10", Spread::BINADES, -60, 10, 200000},
};

class MathsAccuracy : public ::testing::TestWithParam<Range> {
 protected:
  // A seed of its own for each range (FNV-1a of its names), so that each
  // test draws the same arguments in every run.
  std::uint64_t seed(std::uint64_t salt) const {
    std::uint64_t hash = 0xcbf29ce484222325u ^ salt;
    for (const char* text : {GetParam().function->name, GetParam().where})
      for (const char* c = text; *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 0x100000001b3u;
    return hash;
  }

  double draw(SampleArguments& arguments) const {
    const Range& range = GetParam();
    if (range.spread == Spread::UNIFORM) return arguments.uniform(range.low, range.high);
    return arguments.binades(static_cast<int>(range.low), static_cast<int>(range.high), true);
  }
};

std::int64_t orderedBits(double x) {
  std::int64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits < 0 ? INT64_MIN - bits : bits;  // monotonic in x
}

TEST_P(MathsAccuracy, DisagreementsWithTheSystemLibraryAreItsRoundingErrors) {
  const Range& range = GetParam();
  const Function& f = *range.function;
  SampleArguments arguments(seed(1));
  int disagreements = 0, oursProven = 0, systemWrong = 0, judged = 0, judgedCorrect = 0;
  for (int i = 0; i < range.count; ++i) {
    const double x = draw(arguments);
    const double ours = f.ours(x);
    const double system = f.system(x);
    const bool disagree = std::memcmp(&ours, &system, sizeof ours) != 0;
    if (disagree) {
      ++disagreements;
      // glibc is within an ulp; so is ours, or something is badly wrong.
      EXPECT_LE(std::llabs(orderedBits(ours) - orderedBits(system)), 1) << f.name << "(" << std::hexfloat << x << ")";
    }
    if (disagree || i % 50 == 0) {
      const Quad reference = f.reference(x);
      const Verdict verdict = quad_reference::judge(ours, reference);
      EXPECT_EQ(verdict, Verdict::CORRECTLY_ROUNDED)
          << f.name << "(" << std::hexfloat << x << ") = " << ours << ", system " << system;
      if (disagree) {
        oursProven += verdict == Verdict::CORRECTLY_ROUNDED;
        systemWrong += quad_reference::judge(system, reference) == Verdict::WRONG;
      } else {
        ++judged;
        judgedCorrect += verdict == Verdict::CORRECTLY_ROUNDED;
      }
    }
  }
  std::printf(
      "%-4s %-42s %7d arguments: %5d differ from the system library, ours proven correctly rounded in %d, "
      "the system's proven wrong in %d; agreeing sample: %d of %d correctly rounded\n",
      f.name, range.where, range.count, disagreements, oursProven, systemWrong, judgedCorrect, judged);
  EXPECT_EQ(systemWrong, disagreements);
}

// The error of the double-double value before its last rounding: a result
// can only be misrounded when its exact value lies within this error of a
// midpoint between doubles, about 2^-49 of an ulp.
TEST_P(MathsAccuracy, ValueBeforeRoundingIsWithin2ToMinus102) {
  const Range& range = GetParam();
  const Function& f = *range.function;
  SampleArguments arguments(seed(2));
  double worst = 0.0;
  for (int i = 0; i < range.count / 20; ++i) {
    const double x = draw(arguments);
    if (f.ours == maths::acos && (std::fabs(x) >= 1.0 || std::fabs(x) < 0x1p-57)) continue;  // special cases
    if (f.ours == maths::exp2 && (x >= 1024.0 || x <= -1076.0 || std::fabs(x) < 0x1p-60)) continue;
    if (f.ours != maths::acos && f.ours != maths::exp2 && std::fabs(x) < 0x1p-27) continue;  // returned as is
    Quad value;
    if (f.beforeRounding) {
      const DoubleDouble d = f.beforeRounding(x);
      value = static_cast<Quad>(d.hi) + d.lo;
    } else {
      const maths::detail::ScaledDoubleDouble s = maths::detail::exp2DoubleDouble(x);
      value = (static_cast<Quad>(s.value.hi) + s.value.lo) * static_cast<Quad>(std::ldexp(1.0, s.exponent / 2)) *
              static_cast<Quad>(std::ldexp(1.0, s.exponent - s.exponent / 2));
    }
    const Quad reference = f.reference(x);
    Quad error = (value - reference) / reference;
    if (error < 0) error = -error;
    if (static_cast<double>(error) > worst) worst = static_cast<double>(error);
  }
  std::printf("%-4s %-42s largest relative error before rounding: 2^%.1f\n", f.name, range.where, std::log2(worst));
  EXPECT_LT(worst, 0x1p-102);
}

INSTANTIATE_TEST_SUITE_P(Ranges, MathsAccuracy, ::testing::ValuesIn(RANGES), testsupport::PrintedName());

// sin and cos return the quick value's rounding whenever its error bound
// allows: that must always be the accurate value's rounding, and the quick
// value must stay well inside its bound.
TEST(MathsQuickPath, GivesTheAccurateRoundingWithinItsBound) {
  SampleArguments arguments(17);
  int mismatches = 0;
  double worst = 0.0;
  for (int i = 0; i < 1000000; ++i) {
    const double x = i % 2 ? arguments.uniform(-8.0, 8.0) : arguments.binades(-26, 49, true);
    mismatches += maths::sin(x) != maths::detail::toDouble(maths::detail::sinDoubleDouble(x));
    mismatches += maths::cos(x) != maths::detail::toDouble(maths::detail::cosDoubleDouble(x));
    if (i % 10 == 0) {
      for (const Function* f : {&SIN, &COS}) {
        const DoubleDouble quick =
            f == &SIN ? maths::detail::quickSinDoubleDouble(x) : maths::detail::quickCosDoubleDouble(x);
        const Quad reference = f->reference(x);
        worst = std::fmax(
            worst, std::fabs(static_cast<double>((static_cast<Quad>(quick.hi) + quick.lo - reference) / reference)));
      }
    }
  }
  std::printf("quick sin and cos: largest relative error 2^%.1f, bound 2^%.0f\n", std::log2(worst),
              std::log2(maths::detail::QUICK_ERROR));
  EXPECT_EQ(mismatches, 0);
  EXPECT_LT(worst, maths::detail::QUICK_ERROR / 8);
}

// Doubles next to multiples of pi/2: the reduced argument is tiny and almost
// all of its bits come from far down pi's expansion. Both reductions (the
// short one below 2^20 and the long one above) and their boundary. The value
// before rounding must keep its accuracy here too.
TEST(MathsReduction, DoublesNearestToMultiplesOfHalfPiAreCorrectlyRounded) {
  const Quad halfPi = quad_reference::pi() / 2;
  SampleArguments arguments(7);
  int checked = 0;
  double worst = 0.0;
  auto check = [&](double x) {
    for (const Function* f : {&SIN, &COS, &TAN}) {
      const Quad reference = f->reference(x);
      EXPECT_EQ(quad_reference::judge(f->ours(x), reference), Verdict::CORRECTLY_ROUNDED)
          << f->name << "(" << std::hexfloat << x << ")";
      const DoubleDouble d = f->beforeRounding(x);
      const Quad error = (static_cast<Quad>(d.hi) + d.lo - reference) / reference;
      worst = std::fmax(worst, std::fabs(static_cast<double>(error)));
      ++checked;
    }
  };
  for (int i = 0; i < 3000; ++i) {
    // k up to about 2^47, one case in three below the switch to the long reduction at 2^20.
    const int bits = 1 + static_cast<int>(arguments.next() % 47);
    const std::uint64_t k = 1 + (arguments.next() >> (64 - bits));
    const double nearest = static_cast<double>(static_cast<Quad>(k) * halfPi);
    for (double x : {std::nextafter(nearest, 0.0), nearest, std::nextafter(nearest, HUGE_VAL)}) check(x);
  }
  for (int i = 0; i < 2000; ++i) check(arguments.uniform(0x1p20 - 64.0, 0x1p20 + 64.0));
  std::printf(
      "%d results next to multiples of pi/2 and around 2^20 correctly rounded; "
      "largest relative error before rounding: 2^%.1f\n",
      checked, std::log2(worst));
  EXPECT_LT(worst, 0x1p-102);
}

// Beyond the binary128 reference's reach (2^50 .. the largest double): glibc's
// long double functions (exact reduction, 64-bit significands, within a
// couple of their ulps) decide every result not within 4 of their ulps of a
// midpoint. This checks the stored bits of 2/pi up to the last one used.
TEST(MathsReduction, HugeArgumentsMatchLongDoubleFunctions) {
  struct Case {
    const char* name;
    double (*ours)(double);
    long double (*longDouble)(long double);
  };
  const Case cases[] = {{"sin", maths::sin, [](long double x) { return sinl(x); }},
                        {"cos", maths::cos, [](long double x) { return cosl(x); }},
                        {"tan", maths::tan, [](long double x) { return tanl(x); }}};
  SampleArguments arguments(13);
  for (const Case& c : cases) {
    int decided = 0;
    for (int i = 0; i < 30000; ++i) {
      const double x = arguments.binades(50, 1023, true);
      const long double exact = c.longDouble(x);
      const auto nearest = static_cast<double>(exact);  // rounds to nearest
      const double neighbour = std::nextafter(nearest, exact > nearest ? HUGE_VAL : -HUGE_VAL);
      const long double midpoint = (static_cast<long double>(nearest) + neighbour) / 2;
      int exponent = 0;
      std::frexp(exact, &exponent);
      if (std::fabs(exact - midpoint) <= std::ldexp(4.0L, exponent - 64)) continue;
      ++decided;
      EXPECT_EQ(c.ours(x), nearest) << c.name << "(" << std::hexfloat << x << ")";
    }
    std::printf("%s of 30000 arguments from 2^50 to 2^1024: %d decided by long double, all equal\n", c.name, decided);
    EXPECT_GT(decided, 29000);
  }
}

// The reference itself against glibc's long double functions (64-bit
// significands, within a couple of their ulps): a gross fault in the
// reference would show here before it could bless a wrong result.
TEST(QuadReference, AgreesWithLongDoubleFunctions) {
  struct Case {
    const char* name;
    Quad (*reference)(double);
    long double (*longDouble)(long double);
    double low, high;
  };
  const Case cases[] = {
      {"sin", quad_reference::sin, [](long double x) { return sinl(x); }, -1e6, 1e6},
      {"cos", quad_reference::cos, [](long double x) { return cosl(x); }, -1e6, 1e6},
      {"tan", quad_reference::tan, [](long double x) { return tanl(x); }, -10.0, 10.0},
      {"acos", quad_reference::acos, [](long double x) { return acosl(x); }, -1.0, 1.0},
      {"exp2", quad_reference::exp2, [](long double x) { return exp2l(x); }, -1000.0, 1000.0},
  };
  SampleArguments arguments(11);
  for (const Case& c : cases) {
    double worst = 0.0;
    for (int i = 0; i < 5000; ++i) {
      const double x = arguments.uniform(c.low, c.high);
      worst = std::fmax(worst, std::fabs(quad_reference::longDoubleUlps(c.reference(x), c.longDouble(x))));
    }
    EXPECT_LT(worst, 3.0) << c.name;
  }
  // pi from its hexadecimal digits against Machin's formula summed here.
  auto atanInverse = [](int n) {
    Quad sum = 0, power = static_cast<Quad>(1) / n;
    for (int k = 0; k < 200 && power != 0; ++k) {
      sum += (k % 2 ? -power : power) / (2 * k + 1);
      power /= static_cast<Quad>(n) * n;
    }
    return sum;
  };
  const Quad machin = 16 * atanInverse(5) - 4 * atanInverse(239);
  const Quad difference = quad_reference::pi() - machin;
  EXPECT_LT(static_cast<double>(difference < 0 ? -difference : difference), 0x1p-108);
}

}  // namespace
