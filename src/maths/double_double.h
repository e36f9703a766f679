// Double-double arithmetic: a value is the unevaluated sum hi + lo of two
// doubles with |lo| <= ulp(hi) / 2, about 106 significant bits.
// Built only from the error-free transformations twoSum and twoProduct
// (Knuth, Dekker/Veltkamp), which need IEEE-754 double operations rounded to
// nearest, each rounded once: no x87 extended precision, no contraction of
// a * b + c into a fused multiply-add. The library's CMakeLists.txt forbids
// contraction; the check below refuses excess precision.
// Each operation below has a relative error of a few units of 2^-106 (the
// sum and product are the "accurate" double-word algorithms analysed by
// Joldes, Muller and Popescu, 2017); the functions built on them are measured
// against independent references in tests/maths.
// Internal to the maths library (and its tests).
#pragma once

#include <cfloat>
#include <cmath>

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "the maths library needs double expressions evaluated in double precision (SSE2, not x87)"
#endif

namespace maths::detail {

struct DoubleDouble {
  double hi;
  double lo;
};

// a + b = s.hi + s.lo exactly, for any finite a, b.
inline DoubleDouble twoSum(double a, double b) {
  const double s = a + b;
  const double bPart = s - a;
  const double aPart = s - bPart;
  return {s, (a - aPart) + (b - bPart)};
}

// a + b = s.hi + s.lo exactly, when |a| >= |b| (or a == 0).
inline DoubleDouble fastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a = hi + lo with hi holding the top 26 bits and lo the rest (Veltkamp); |a| < 2^995.
inline DoubleDouble split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a * b = p.hi + p.lo exactly (Dekker), while nothing overflows or underflows.
inline DoubleDouble twoProduct(double a, double b) {
  const double p = a * b;
  const DoubleDouble as = split(a);
  const DoubleDouble bs = split(b);
  const double error = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return {p, error};
}

inline DoubleDouble negate(DoubleDouble a) { return {-a.hi, -a.lo}; }

inline DoubleDouble add(DoubleDouble a, double b) {
  DoubleDouble s = twoSum(a.hi, b);
  return fastTwoSum(s.hi, s.lo + a.lo);
}

// The accurate sum: stays within 3 * 2^-106 relative even under cancellation.
inline DoubleDouble add(DoubleDouble a, DoubleDouble b) {
  DoubleDouble s = twoSum(a.hi, b.hi);
  const DoubleDouble t = twoSum(a.lo, b.lo);
  s = fastTwoSum(s.hi, s.lo + t.hi);
  return fastTwoSum(s.hi, s.lo + t.lo);
}

inline DoubleDouble subtract(DoubleDouble a, DoubleDouble b) { return add(a, negate(b)); }

inline DoubleDouble multiply(DoubleDouble a, double b) {
  const DoubleDouble p = twoProduct(a.hi, b);
  return fastTwoSum(p.hi, p.lo + a.lo * b);
}

inline DoubleDouble multiply(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = twoProduct(a.hi, b.hi);
  return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// Long division with three quotient digits.
inline DoubleDouble divide(DoubleDouble a, DoubleDouble b) {
  const double q1 = a.hi / b.hi;
  DoubleDouble r = subtract(a, multiply(b, q1));
  const double q2 = r.hi / b.hi;
  r = subtract(r, multiply(b, q2));
  const double q3 = r.hi / b.hi;
  const DoubleDouble q = fastTwoSum(q1, q2);
  return add(q, q3);
}

// One Newton step from the correctly rounded double square root; a.hi > 0.
inline DoubleDouble squareRoot(DoubleDouble a) {
  const double s = std::sqrt(a.hi);
  const DoubleDouble square = twoProduct(s, s);
  const double residual = ((a.hi - square.hi) - square.lo) + a.lo;  // a.hi - square.hi is exact
  return fastTwoSum(s, residual / (2.0 * s));
}

// The double nearest to hi + lo: IEEE addition rounds the exact sum once.
inline double toDouble(DoubleDouble a) { return a.hi + a.lo; }

}  // namespace maths::detail
