#include "maths/maths.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "maths/double_double.h"
#include "maths/maths_internal.h"
#include "maths/maths_tables.h"

namespace maths {
namespace detail {
namespace {

// The one NaN every invalid case returns, whatever the processor would make.
double quietNan() {
  const std::uint64_t bits = 0x7ff8000000000000u;
  double nan;
  std::memcpy(&nan, &bits, sizeof nan);
  return nan;
}

// ---- argument reduction for sin, cos, tan ----

// x = quadrant * pi/2 + r (mod 2 pi) with |r| <= pi/4 plus a hair.
struct Reduced {
  DoubleDouble r;
  int quadrant;  // 0..3
};

constexpr double QUARTER_PI = 0x1.921fb54442d18p-1;
constexpr double SHORT_REDUCTION_LIMIT = 0x1p20;  // k < 2^20 keeps k * HALF_PI_PIECES[0..3] exact

// Cody-Waite: x - k pi/2 with pi/2 in five pieces. The first subtraction is
// exact (twoSum of exact products), the later pieces are small.
Reduced reduceShort(double x) {
  const double k = std::floor(x * TWO_OVER_PI + 0.5);
  DoubleDouble r = twoSum(x, -k * HALF_PI_PIECES[0]);
  r = add(r, -k * HALF_PI_PIECES[1]);
  r = add(r, -k * HALF_PI_PIECES[2]);
  r = add(r, -k * HALF_PI_PIECES[3]);
  r = add(r, negate(twoProduct(k, HALF_PI_PIECES[4])));
  return {r, static_cast<int>(static_cast<std::int64_t>(k) & 3)};
}

// 32 bits of 2/pi starting at bit `first` after the binary point (bit 1 has
// weight 1/2); first + 31 <= 1248.
std::uint32_t twoOverPiWord(int first) {
  const int position = first - 1;
  const int word = position / 32;
  const int shift = position % 32;
  const std::uint32_t high = TWO_OVER_PI_BITS[word] << shift;
  if (shift == 0) return high;
  return high | (TWO_OVER_PI_BITS[word + 1] >> (32 - shift));
}

// 32 bits of a little-endian array of 32-bit words starting at bit `low`.
std::uint32_t bitsAt(const std::uint32_t* words, int low) {
  const int word = low / 32;
  const int shift = low % 32;
  const std::uint64_t pair = (static_cast<std::uint64_t>(words[word + 1]) << 32) | words[word];
  return static_cast<std::uint32_t>(pair >> shift);
}

// Payne-Hanek for x >= 2^20: x = m 2^e with an integer m < 2^53, and
// x * 2/pi mod 4 comes from the integer product of m with the 256 bits of
// 2/pi that matter at this e (earlier bits only add multiples of 4, later
// ones less than 2^-201). 192 bits of the fraction are kept: even the
// doubles nearest to a multiple of pi/2 (about 2^-61 away, relatively) keep
// more than 120 significant bits.
Reduced reduceLong(double x) {
  int exponent = 0;
  const double fraction = std::frexp(x, &exponent);  // x = fraction 2^exponent, 0.5 <= fraction < 1
  const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int e = exponent - 53;              // x = m 2^e, e >= -32
  const int first = e - 1 > 1 ? e - 1 : 1;  // the bit of 2/pi whose product with m has weight 2^1 at most

  std::uint32_t window[8];  // little-endian: window[7] holds bits first .. first+31
  for (int i = 0; i < 8; ++i) window[7 - i] = twoOverPiWord(first + 32 * i);
  const std::uint32_t mWords[2] = {static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(m >> 32)};

  std::uint32_t product[11] = {};  // m * window, 320 bits and a zero word for bitsAt
  for (int j = 0; j < 2; ++j) {
    std::uint64_t carry = 0;
    for (int i = 0; i < 8; ++i) {
      const std::uint64_t t = static_cast<std::uint64_t>(window[i]) * mWords[j] + product[i + j] + carry;
      product[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    product[j + 8] = static_cast<std::uint32_t>(carry);
  }

  // The product's lowest bit has weight 2^(e - first - 255): F bits of fraction.
  const int fractionBits = first + 255 - e;  // 254 .. 288
  int quadrant = static_cast<int>(bitsAt(product, fractionBits) & 3);
  std::uint32_t pieces[6];  // the fraction's top 192 bits, most significant first
  for (int i = 0; i < 6; ++i) pieces[i] = bitsAt(product, fractionBits - 32 * (i + 1));

  // From [0, 1) quadrants to [-1/2, 1/2): 1 - f in two's complement.
  bool negative = false;
  if (pieces[0] & 0x80000000u) {
    negative = true;
    quadrant = (quadrant + 1) & 3;
    std::uint64_t borrow = 0;
    for (int i = 5; i >= 0; --i) {
      const std::uint64_t difference = 0 - static_cast<std::uint64_t>(pieces[i]) - borrow;
      pieces[i] = static_cast<std::uint32_t>(difference);
      borrow = (difference >> 32) ? 1 : 0;
    }
  }
  // Each piece is exact as a double; the sum from the smallest keeps 106 bits.
  DoubleDouble f = {0.0, 0.0};
  for (int i = 5; i >= 0; --i) f = add(f, std::ldexp(static_cast<double>(pieces[i]), -32 * (i + 1)));
  DoubleDouble r = multiply(f, HALF_PI);
  if (negative) r = negate(r);
  return {r, quadrant};
}

Reduced reduce(double x) {  // x >= 0, finite
  if (x <= QUARTER_PI) return {{x, 0.0}, 0};
  if (x < SHORT_REDUCTION_LIMIT) return reduceShort(x);
  return reduceLong(x);
}

// ---- sin and cos of a reduced argument ----

struct SinCos {
  DoubleDouble sin;
  DoubleDouble cos;
};

// sin r and cos r for |r| <= 0.82: r = j/32 + d with |d| <= 1/64, the
// table's sin and cos of j/32, and Taylor series of d. The terms from d^9
// (sine) and d^8 (cos d - 1) on are below 2^-66 of the sum and are summed in
// double; the series stop where the terms fall below 2^-110.
SinCos sinCosReduced(DoubleDouble r) {
  const bool negative = r.hi < 0.0;
  const DoubleDouble a = negative ? negate(r) : r;
  const int j = static_cast<int>(a.hi * 32.0 + 0.5);
  const DoubleDouble d = add(a, -static_cast<double>(j) / 32.0);
  const DoubleDouble z = multiply(d, d);
  const double zh = z.hi;

  const double sineTail = 1.0 / 362880.0 + zh * (-1.0 / 39916800.0 + zh * (1.0 / 6227020800.0));
  DoubleDouble series = add(multiply(z, sineTail), negate(INVERSE_5040));
  series = add(multiply(z, series), INVERSE_120);
  series = add(multiply(z, series), negate(INVERSE_6));
  const DoubleDouble sinD = add(d, multiply(multiply(d, z), series));

  const double cosineTail = 1.0 / 40320.0 + zh * (-1.0 / 3628800.0 + zh * (1.0 / 479001600.0));
  series = add(multiply(z, cosineTail), negate(INVERSE_720));
  series = add(multiply(z, series), INVERSE_24);
  series = add(multiply(z, series), -0.5);
  const DoubleDouble cosDMinusOne = multiply(z, series);

  // sin(c + d) = sin c + (sin c (cos d - 1) + cos c sin d), and likewise for cos.
  const DoubleDouble sinC = SIN_TABLE[j];
  const DoubleDouble cosC = COS_TABLE[j];
  DoubleDouble sine = add(sinC, add(multiply(sinC, cosDMinusOne), multiply(cosC, sinD)));
  const DoubleDouble cosine = add(cosC, subtract(multiply(cosC, cosDMinusOne), multiply(sinC, sinD)));
  if (negative) sine = negate(sine);
  return {sine, cosine};
}

// sin r, cos r, -sin r or -cos r for quadrant 0, 1, 2, 3 (mod 4): sin(r + q pi/2).
DoubleDouble accurateSine(DoubleDouble r, int quadrant) {
  const SinCos sc = sinCosReduced(r);
  switch (quadrant & 3) {
    case 0:
      return sc.sin;
    case 1:
      return sc.cos;
    case 2:
      return negate(sc.sin);
    default:
      return negate(sc.cos);
  }
}

// The same to a relative error below QUICK_ERROR, at a fraction of the cost:
// only the table value and the first-order term are summed in
// double-double; the corrections S (cos d - 1) and C (sin d - d), at most
// 2^-12 of the result, are summed in double.
DoubleDouble quickSine(DoubleDouble r, int quadrant) {
  const bool negative = r.hi < 0.0;
  const DoubleDouble a = negative ? negate(r) : r;
  const int j = static_cast<int>(a.hi * 32.0 + 0.5);
  const DoubleDouble d = add(a, -static_cast<double>(j) / 32.0);
  const double dh = d.hi;
  const double z = dh * dh;
  // Taylor series to d^9 and d^8; the next terms are below 2^-81 of the result.
  const double sinDMinusD = dh * z * (-1.0 / 6.0 + z * (1.0 / 120.0 + z * (-1.0 / 5040.0 + z * (1.0 / 362880.0))));
  const double cosDMinusOne = z * (-0.5 + z * (1.0 / 24.0 + z * (-1.0 / 720.0 + z * (1.0 / 40320.0))));
  const DoubleDouble sinC = SIN_TABLE[j];
  const DoubleDouble cosC = COS_TABLE[j];
  const bool cosine = quadrant & 1;
  DoubleDouble v;
  if (!cosine) {
    // sin(c + d) = sin c + cos c d + (sin c (cos d - 1) + cos c (sin d - d))
    v = add(add(sinC, multiply(cosC, d)), sinC.hi * cosDMinusOne + cosC.hi * sinDMinusD);
    if (negative) v = negate(v);
  } else {
    // cos(c + d) = cos c - sin c d + (cos c (cos d - 1) - sin c (sin d - d)); even in r
    v = add(subtract(cosC, multiply(sinC, d)), cosC.hi * cosDMinusOne - sinC.hi * sinDMinusD);
  }
  return (quadrant & 2) ? negate(v) : v;
}

// Is the double nearest to every value within relative distance `bound` of
// y the same? Then it is returned in `rounded`. Exact reasoning: rounding is
// monotonic, and y.lo -+ margin in double errs by far less than the margin.
bool roundsSurely(DoubleDouble y, double bound, double& rounded) {
  const double margin = bound * std::fabs(y.hi);
  const double low = y.hi + (y.lo - margin);
  const double high = y.hi + (y.lo + margin);
  if (low != high) return false;
  rounded = low;
  return true;
}

// Below this, sin x and tan x round to x and cos x to 1: the next term is
// under a quarter of an ulp.
constexpr double TINY = 0x1p-27;

// ---- atan for acos ----

// atan u for 0 <= u <= 1: u = c + (u - c), c = j/64, and
// atan u = atan c + atan v with v = (u - c) / (1 + u c), |v| <= 2^-7.
DoubleDouble atanUnit(DoubleDouble u) {
  const int j = static_cast<int>(u.hi * 64.0 + 0.5);
  const double c = static_cast<double>(j) / 64.0;
  const DoubleDouble v = divide(add(u, -c), add(multiply(u, c), 1.0));
  const DoubleDouble w = multiply(v, v);
  const double wh = w.hi;
  const double tail = 1.0 / 9.0 + wh * (-1.0 / 11.0 + wh * (1.0 / 13.0 + wh * (-1.0 / 15.0)));
  DoubleDouble series = add(multiply(w, tail), negate(INVERSE_7));
  series = add(multiply(w, series), INVERSE_5);
  series = add(multiply(w, series), negate(INVERSE_3));
  const DoubleDouble atanV = add(v, multiply(multiply(v, w), series));
  return add(ATAN_TABLE[j], atanV);
}

// atan t for t >= 0.
DoubleDouble atanPositive(DoubleDouble t) {
  if (t.hi <= 1.0) return atanUnit(t);
  return subtract(HALF_PI, atanUnit(divide({1.0, 0.0}, t)));
}

// sin(|x| + shift pi/2): the quick value when its rounding is certain (all
// but about one argument in a hundred), else the accurate one.
double sineOfReduced(double ax, int shift) {
  const Reduced reduced = reduce(ax);
  const int quadrant = reduced.quadrant + shift;
  double rounded = 0.0;
  if (roundsSurely(quickSine(reduced.r, quadrant), QUICK_ERROR, rounded)) return rounded;
  return toDouble(accurateSine(reduced.r, quadrant));
}

}  // namespace

DoubleDouble sinDoubleDouble(double x) {
  const Reduced reduced = reduce(std::fabs(x));
  const DoubleDouble v = accurateSine(reduced.r, reduced.quadrant);
  return x < 0.0 ? negate(v) : v;
}

DoubleDouble cosDoubleDouble(double x) {
  const Reduced reduced = reduce(std::fabs(x));
  return accurateSine(reduced.r, reduced.quadrant + 1);  // cos x = sin(x + pi/2)
}

DoubleDouble quickSinDoubleDouble(double x) {
  const Reduced reduced = reduce(std::fabs(x));
  const DoubleDouble v = quickSine(reduced.r, reduced.quadrant);
  return x < 0.0 ? negate(v) : v;
}

DoubleDouble quickCosDoubleDouble(double x) {
  const Reduced reduced = reduce(std::fabs(x));
  return quickSine(reduced.r, reduced.quadrant + 1);
}

DoubleDouble tanDoubleDouble(double x) {
  const Reduced reduced = reduce(std::fabs(x));
  const SinCos sc = sinCosReduced(reduced.r);
  // tan(r + pi/2) = -cos r / sin r.
  const DoubleDouble result = (reduced.quadrant & 1) ? negate(divide(sc.cos, sc.sin)) : divide(sc.sin, sc.cos);
  return x < 0.0 ? negate(result) : result;
}

DoubleDouble acosDoubleDouble(double x) {
  // acos x = 2 atan(sqrt((1 - x) / (1 + x))); 1 - x and 1 + x are exact.
  const DoubleDouble quotient = divide(twoSum(1.0, -x), twoSum(1.0, x));
  const DoubleDouble angle = atanPositive(squareRoot(quotient));
  return {angle.hi * 2.0, angle.lo * 2.0};
}

ScaledDoubleDouble exp2DoubleDouble(double x) {
  // x = n/64 + g, |g| <= 1/128 (a hair more where x * 64 + 0.5 rounds);
  // n = 64 e + j with 0 <= j < 64.
  const double n = std::floor(x * 64.0 + 0.5);
  const double g = x - n / 64.0;  // exact (Sterbenz, or n == 0)
  const auto nInteger = static_cast<std::int64_t>(n);
  const int j = static_cast<int>(nInteger & 63);
  const int e = static_cast<int>((nInteger - j) / 64);

  // 2^g = exp(w), w = g ln 2, |w| < 0.0055: Taylor series, terms from w^6
  // on (below 2^-54 of the result) summed in double, stopping below 2^-107.
  const DoubleDouble w = multiply(LN2, g);
  const double wh = w.hi;
  const double tail =
      1.0 / 720.0 + wh * (1.0 / 5040.0 + wh * (1.0 / 40320.0 + wh * (1.0 / 362880.0 + wh * (1.0 / 3628800.0))));
  DoubleDouble series = add(multiply(w, tail), INVERSE_120);
  series = add(multiply(w, series), INVERSE_24);
  series = add(multiply(w, series), INVERSE_6);
  series = add(multiply(w, series), 0.5);
  const DoubleDouble expMinusOne = add(w, multiply(multiply(w, w), series));  // exp(w) - 1
  const DoubleDouble table = EXP2_TABLE[j];
  return {add(table, multiply(table, expMinusOne)), e};  // the value in [2^-1/128, 2^(1+1/128))
}

}  // namespace detail

using namespace detail;

double sin(double x) {
  if (!std::isfinite(x)) return quietNan();
  const double ax = std::fabs(x);
  if (ax < TINY) return x;
  const double value = sineOfReduced(ax, 0);
  return x < 0.0 ? -value : value;
}

double cos(double x) {
  if (!std::isfinite(x)) return quietNan();
  const double ax = std::fabs(x);
  if (ax < TINY) return 1.0;
  return sineOfReduced(ax, 1);
}

double tan(double x) {
  if (!std::isfinite(x)) return quietNan();
  if (std::fabs(x) < TINY) return x;
  return toDouble(tanDoubleDouble(x));
}

double acos(double x) {
  if (std::isnan(x) || std::fabs(x) > 1.0) return quietNan();
  if (x == 1.0) return 0.0;
  if (x == -1.0) return toDouble(PI);
  // pi/2 - x rounds to the double nearest pi/2.
  if (std::fabs(x) < 0x1p-57) return toDouble(HALF_PI);
  return toDouble(acosDoubleDouble(x));
}

double exp2(double x) {
  if (std::isnan(x)) return quietNan();
  if (x >= 1024.0) return HUGE_VAL;
  if (x <= -1076.0) return 0.0;
  // 2^x rounds to 1 (exp2(x) - 1 is below 2^-56 in size).
  if (std::fabs(x) < 0x1p-60) return 1.0;
  const ScaledDoubleDouble scaled = exp2DoubleDouble(x);
  const DoubleDouble value = scaled.value;
  const int e = scaled.exponent;

  // A normal result: scaling the rounded value is exact, or the correct
  // overflow to infinity. (With e == -1022 a value rounded up to 1 is also
  // the right rounding on the coarser subnormal grid.)
  const double rounded = toDouble(value);
  if (e > -1022 || (e == -1022 && rounded >= 1.0)) return std::ldexp(rounded, e);

  // A subnormal result (below 2^-1022, or at most one binade above when e <
  // -1022, where the grid is still 2^-1074): round value * 2^(e + 1074) to an
  // integer, ties to even, and scale by 2^-1074; rounding to double first
  // would round twice.
  const double high = std::ldexp(value.hi, e + 1074);  // exact: e + 1074 >= -2
  const double low = std::ldexp(value.lo, e + 1074);   // exact: still a normal number
  const double whole = std::floor(high);
  const double aboveHalf = (high - whole) - 0.5;  // both steps exact
  const bool up = aboveHalf > -low || (aboveHalf == -low && std::fmod(whole, 2.0) != 0.0);
  return std::ldexp(whole + (up ? 1.0 : 0.0), -1074);
}

}  // namespace maths
