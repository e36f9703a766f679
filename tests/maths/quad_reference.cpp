#include "quad_reference.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace quad_reference {
namespace {

Quad absolute(Quad q) { return q < 0 ? -q : q; }

Quad powerOfTwo(int n) {  // exact for -2148 <= n <= 2046
  const int half = n / 2;
  return static_cast<Quad>(std::ldexp(1.0, half)) * static_cast<Quad>(std::ldexp(1.0, n - half));
}

// pi = 3 + sum of PI_WORDS[i] 2^(-32 (i + 1)): the first 256 bits of pi's
// fraction in hexadecimal (the well-known digits that also fill Blowfish's
// P-array).
constexpr std::uint32_t PI_WORDS[8] = {0x243F6A88u, 0x85A308D3u, 0x13198A2Eu, 0x03707344u,
                                       0xA4093822u, 0x299F31D0u, 0x082EFA98u, 0xEC4E6C89u};

// x - k pi/2 with |result| <= pi/4 (about), for |x| < 2^50. Every partial
// difference is exact until it is as small as the result (k * word < 2^82).
Quad reduce(double x, int& quadrant) {
  const auto k = static_cast<std::int64_t>(std::floor(x * 0.63661977236758134 + 0.5));
  Quad r = static_cast<Quad>(x) - static_cast<Quad>(k) * 1.5;
  for (int i = 0; i < 8; ++i)
    r -= static_cast<Quad>(k) * static_cast<Quad>(PI_WORDS[i]) * powerOfTwo(-32 * (i + 1) - 1);
  quadrant = static_cast<int>(((k % 4) + 4) % 4);
  return r;
}

}  // namespace

// Taylor series; |r| < 1. Stops when the terms no longer change the sum.
Quad sinSeries(Quad r) {
  const Quad r2 = r * r;
  Quad sum = r, term = r;
  for (int n = 1; n < 60; ++n) {
    term = -term * r2 / static_cast<Quad>((2 * n) * (2 * n + 1));
    const Quad next = sum + term;
    if (next == sum) break;
    sum = next;
  }
  return sum;
}

Quad cosSeries(Quad r) {
  const Quad r2 = r * r;
  Quad sum = 1, term = 1;
  for (int n = 1; n < 60; ++n) {
    term = -term * r2 / static_cast<Quad>((2 * n - 1) * (2 * n));
    const Quad next = sum + term;
    if (next == sum) break;
    sum = next;
  }
  return sum;
}

Quad expSeries(Quad t) {
  Quad sum = 1, term = 1;
  for (int k = 1; k < 80; ++k) {
    term = term * t / k;
    const Quad next = sum + term;
    if (next == sum) break;
    sum = next;
  }
  return sum;
}

namespace {

Quad squareRoot(Quad u) {
  if (u == 0) return 0;
  Quad s = std::sqrt(static_cast<double>(u));
  for (int i = 0; i < 3; ++i) s = (s + u / s) / 2;
  return s;
}

// asin s for |s| <= 1/2: Newton's method on sin y = s from glibc's double
// asin (any start within a few ulps converges to the same 113 bits).
Quad arcSine(Quad s) {
  Quad y = std::asin(static_cast<double>(s));
  for (int i = 0; i < 4; ++i) y -= (sinSeries(y) - s) / cosSeries(y);
  return y;
}

// ln 2 = 2 atanh(1/3) = 2 sum 1 / ((2k + 1) 3^(2k+1)).
Quad logTwo() {
  Quad sum = 0, power = static_cast<Quad>(1) / 3;
  for (int k = 0; k < 80; ++k) {
    sum += power / (2 * k + 1);
    power /= 9;
  }
  return 2 * sum;
}

}  // namespace

Quad pi() {
  Quad sum = 3;
  for (int i = 0; i < 8; ++i) sum += static_cast<Quad>(PI_WORDS[i]) * powerOfTwo(-32 * (i + 1));
  return sum;
}

Quad sin(double x) {
  int quadrant = 0;
  const Quad r = reduce(x, quadrant);
  switch (quadrant) {
    case 0:
      return sinSeries(r);
    case 1:
      return cosSeries(r);
    case 2:
      return -sinSeries(r);
    default:
      return -cosSeries(r);
  }
}

Quad cos(double x) {
  int quadrant = 0;
  const Quad r = reduce(x, quadrant);
  switch (quadrant) {
    case 0:
      return cosSeries(r);
    case 1:
      return -sinSeries(r);
    case 2:
      return -cosSeries(r);
    default:
      return sinSeries(r);
  }
}

Quad tan(double x) {
  int quadrant = 0;
  const Quad r = reduce(x, quadrant);
  const Quad t = sinSeries(r) / cosSeries(r);
  return (quadrant & 1) ? -1 / t : t;
}

Quad acos(double x) {
  if (std::fabs(x) <= 0.5) return pi() / 2 - arcSine(x);
  if (x > 0) return 2 * arcSine(squareRoot((1 - static_cast<Quad>(x)) / 2));
  return pi() - 2 * arcSine(squareRoot((1 + static_cast<Quad>(x)) / 2));
}

Quad exp2(double x) {
  static const Quad LN2 = logTwo();
  if (x > 2000) return powerOfTwo(2000);
  if (x < -2100) return powerOfTwo(-2100);
  const double n = std::floor(x + 0.5);
  const Quad t = static_cast<Quad>(x - n) * LN2;  // x - n is exact; |t| <= 0.35
  return expSeries(t) * powerOfTwo(static_cast<int>(n));
}

Verdict judge(double value, Quad reference) {
  const Quad margin = absolute(reference) * static_cast<Quad>(ERROR_BOUND);
  // Halfway between the largest double and 2^1024: from here on, the nearest is infinity.
  const Quad overflow = static_cast<Quad>(DBL_MAX) + powerOfTwo(970);
  if (std::isinf(value)) {
    const Quad size = value > 0 ? reference : -reference;
    if (size > overflow + margin) return Verdict::CORRECTLY_ROUNDED;
    if (size < overflow - margin) return Verdict::WRONG;
    return Verdict::UNDECIDED;
  }
  const double below = std::nextafter(value, -HUGE_VAL);
  const double above = std::nextafter(value, HUGE_VAL);
  const Quad lowMidpoint = std::isinf(below) ? -overflow : (static_cast<Quad>(value) + below) / 2;
  const Quad highMidpoint = std::isinf(above) ? overflow : (static_cast<Quad>(value) + above) / 2;
  if (reference > lowMidpoint + margin && reference < highMidpoint - margin) return Verdict::CORRECTLY_ROUNDED;
  if (reference < lowMidpoint - margin || reference > highMidpoint + margin) return Verdict::WRONG;
  return Verdict::UNDECIDED;
}

double longDoubleUlps(Quad a, long double b) {
  int exponent = 0;
  std::frexp(b, &exponent);  // b = m 2^exponent, 1/2 <= |m| < 1: the ulp is 2^(exponent - 64)
  return static_cast<double>((a - static_cast<Quad>(b)) / powerOfTwo(exponent - 64));
}

}  // namespace quad_reference
