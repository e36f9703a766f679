/*
 * Evaluates one cubic Hermite segment. It computes the four basis weights in double, keeps them as
 * floats in h00 to h11, and blends each coordinate with them.
 */
#include "render/hermite_curve.h"

void HermiteCurve::setEnds(Vector3 start, Vector3 end) {
  p0 = start;
  p1 = end;
}

void HermiteCurve::setTangents(Vector3 startTangent, Vector3 endTangent) {
  t0 = startTangent;
  t1 = endTangent;
}

Vector3 HermiteCurve::evaluate(float t) {
  const double u = t;
  h00 = static_cast<float>((2.0 * u - 3.0) * u * u + 1.0);  // 2t^3 - 3t^2 + 1
  h01 = static_cast<float>((3.0 - 2.0 * u) * u * u);        // -2t^3 + 3t^2
  h10 = static_cast<float>(((u - 2.0) * u + 1.0) * u);      // t^3 - 2t^2 + t
  h11 = static_cast<float>((u - 1.0) * u * u);              // t^3 - t^2
  // At t = 0.5 the weights are 0.5, 0.5, 0.125 and -0.125, so the midpoint is the ends' average
  // plus an eighth of t0 - t1.
  auto blend = [this](float start, float end, float startTangent, float endTangent) {
    return static_cast<float>(static_cast<double>(h11) * endTangent + static_cast<double>(h10) * startTangent +
                              static_cast<double>(h01) * end + static_cast<double>(h00) * start);
  };
  return Vector3(blend(p0.x, p1.x, t0.x, t1.x), blend(p0.y, p1.y, t0.y, t1.y), blend(p0.z, p1.z, t0.z, t1.z));
}
