// The cubic Hermite weights of P[j], P[j + 1], T0 and T1 at parameter t,
// formed by six rounded steps. The closed forms give other last bits.
#pragma once

namespace curvetally {

inline void HermiteWeights(double t, double& h1, double& h2, double& h3, double& h4) {
  const double t2 = t * t;
  const double t3 = t2 * t;
  h4 = t3 - t2;
  h2 = t3 - h4 * 3.0;
  h1 = 1.0 - h2;
  h3 = (h4 - t2) + t;
}

// Samples after the first in each segment; t = step * kStepWidth.
constexpr int kStepsPerSegment = 100;
constexpr double kStepWidth = 0.01;

}  // namespace curvetally
