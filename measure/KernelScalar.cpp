// The batch kernel one lane at a time, for processors without a vector unit
// this build knows, and the one-segment form every kernel falls back on and
// the reference measures with.
#include "measure/LaneKernel.h"

namespace curvetally {

double SegmentLengthScalar(const Vec3& p0, const Vec3& p1, const Vec3& t0, const Vec3& t1, const WeightTable& weights) {
  const auto sample = [&](int step) {
    return ((p0 * weights.h1[step] + p1 * weights.h2[step]) + t0 * weights.h3[step]) + t1 * weights.h4[step];
  };
  Vec3 previous = sample(0);
  double sum = 0.0;
  // Same with `int step = 0`: the extra chord runs from sample 0 to itself,
  // +0 added to +0 for a finite sample; a sample that is not finite makes
  // the length not finite either way, which the report words alike.
  for (int step = 1; step <= kStepsPerSegment; ++step) {
    const Vec3 current = sample(step);
    sum = Distance(previous, current) + sum;
    previous = current;
  }
  return sum;
}

void MeasureBatchScalar(SegmentBatch& batch, const WeightTable& weights) {
  MeasureBatchLanes<ScalarLanes>(batch, weights);
}

}  // namespace curvetally
