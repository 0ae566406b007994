// The Hermite weights of all 101 samples of a segment, formed once by the
// six rounded steps and shared by every segment. Entry 0 is the first
// sample's (1, 0, 0, 0); entry s is step s's, t = s * 0.01.
#pragma once

#include "measure/Hermite.h"

namespace curvetally {

struct WeightTable {
  double h1[kStepsPerSegment + 1];
  double h2[kStepsPerSegment + 1];
  double h3[kStepsPerSegment + 1];
  double h4[kStepsPerSegment + 1];
};

inline void FillWeightTable(WeightTable& table) {
  table.h1[0] = 1.0;
  table.h2[0] = 0.0;
  table.h3[0] = 0.0;
  table.h4[0] = 0.0;
  // Same with `int step = 0`: at t = 0 the formulas give exactly 1, +0, +0,
  // +0, the values set above: the same table.
  for (int step = 1; step <= kStepsPerSegment; ++step) {
    HermiteWeights(static_cast<double>(step) * kStepWidth, table.h1[step], table.h2[step], table.h3[step],
                   table.h4[step]);
  }
}

}  // namespace curvetally
