/*
 * Measures queued curves the plain way, one segment at a time, as the yardstick for faster paths.
 */
#include "harness/ReferenceLength.h"

#include "measure/Kernels.h"
#include "measure/Segment.h"
#include "measure/SegmentRange.h"
#include "measure/WeightTable.h"

namespace curvetally {

// Reads points j and j + 1, so j + 1 must be a valid index. On false, `length` is left unset.
bool MeasureSegmentReference(const CurveRecord& curve, std::int32_t j, double& length) {
  Vec3 t0;
  Vec3 t1;
  Vec3 p0;
  Vec3 p1;
  if (!StartTangent(curve, j, t0) || !EndTangent(curve, j, t1) || !PointPosition(curve.points.ids[j], p0) ||
      !PointPosition(curve.points.ids[j + 1], p1))
    return false;
  // The weights formed anew for every segment, as the formula reads.
  WeightTable weights;
  FillWeightTable(weights);
  length = SegmentLengthScalar(p0, p1, t0, t1, weights);
  return true;
}

MeasureResult MeasureCurvesReference(const RingQueue<CurveRecord>& curves) {
  double total = 0.0;
  for (std::int32_t i = 0; i < curves.Size(); ++i) {
    const CurveRecord& curve = curves.At(i);
    const SegmentRange range = MeasuredSegments(curve);
    // Each curve is summed separately because rounding depends on grouping: after a total of 1e16,
    // two segments of length 1 add 2 as a subtotal, but nothing if added singly.
    double curveLength = 0.0;
    for (std::int32_t j = range.first; j < range.end; ++j) {
      double segmentLength;
      // One missing point discards the whole total, including curves already summed.
      if (!MeasureSegmentReference(curve, j, segmentLength)) return {0.0, MeasureFault::missingPoint};
      curveLength = segmentLength + curveLength;
    }
    total = curveLength + total;
  }
  return {total, MeasureFault::none};
}

}  // namespace curvetally
