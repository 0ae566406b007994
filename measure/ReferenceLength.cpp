/*
 * Measures curves in plain scalar arithmetic: each segment is sampled along its Hermite form, the
 * chords between samples are summed, and segments add up to curves and curves to the total. The
 * additions keep a fixed order, because regrouping them would change the rounding.
 */
#include "measure/ReferenceLength.h"

#include "measure/Hermite.h"
#include "measure/Segment.h"
#include "measure/SegmentRange.h"

namespace curvetally {

bool MeasureSegmentReference(const CurveRecord& curve, std::int32_t j, double& length) {
  Vec3 t0;
  Vec3 t1;
  Vec3 p0;
  Vec3 p1;
  if (!StartTangent(curve, j, t0) || !EndTangent(curve, j, t1) || !PointPosition(curve.points.ids[j], p0) ||
      !PointPosition(curve.points.ids[j + 1], p1))
    return false;
  // The first sample uses the weights (1, 0, 0, 0) like every other sample,
  // so non-finite positions propagate exactly as the formula says.
  Vec3 previous = ((p0 * 1.0 + p1 * 0.0) + t0 * 0.0) + t1 * 0.0;
  double sum = 0.0;
  for (int step = 1; step <= kStepsPerSegment; ++step) {
    // Formed afresh from the step number, so rounding does not build up: step 50 gives 50 * 0.01 =
    // 0.5.
    const double t = static_cast<double>(step) * kStepWidth;
    double h1;
    double h2;
    double h3;
    double h4;
    HermiteWeights(t, h1, h2, h3, h4);
    const Vec3 current = ((p0 * h1 + p1 * h2) + t0 * h3) + t1 * h4;
    sum = Distance(previous, current) + sum;
    previous = current;
  }
  length = sum;
  return true;
}

MeasureResult MeasureCurvesReference(const RingQueue<CurveRecord>& curves) {
  double total = 0.0;
  for (std::int32_t i = 0; i < curves.Size(); ++i) {
    const CurveRecord& curve = curves.At(i);
    // Five points with both continuity flags give 1 <= j < 3, so segments 1 and 2.
    const SegmentRange range = MeasuredSegments(curve);
    double curveLength = 0.0;
    for (std::int32_t j = range.first; j < range.end; ++j) {
      double segmentLength;
      // One missing position voids the whole run, dropping the lengths already summed.
      if (!MeasureSegmentReference(curve, j, segmentLength)) return {0.0, MeasureFault::missingPoint};
      curveLength = segmentLength + curveLength;
    }
    total = curveLength + total;
  }
  return {total, MeasureFault::none};
}

}  // namespace curvetally
