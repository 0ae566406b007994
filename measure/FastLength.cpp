#include "measure/FastLength.h"

#include <new>

#include "curves/CollectCurve.h"
#include "measure/Segment.h"
#include "measure/SegmentRange.h"

namespace curvetally {
namespace {

// A curve has at most kMaxCurvePoints points (CollectCurve refuses more),
// and a cache grows to a curve's n points, or to twice its old capacity,
// which was below n: it stays under twice the longest curve, and twice that
// still fits.
static_assert(kMaxCurvePoints <= INT32_MAX / 4, "a position cache's growth must fit an int32");

// One curve's positions, copied out of the host's records; reused, and
// grown only for a longer curve.
struct PositionCache {
  Vec3* positions = nullptr;
  // Same with `capacity = 1`: only a curve with a measured segment reserves,
  // and it has 2 points or more: from 0 or 1 the first reserve makes the
  // same array.
  std::int32_t capacity = 0;

  PositionCache() = default;
  PositionCache(const PositionCache&) = delete;
  PositionCache& operator=(const PositionCache&) = delete;
  ~PositionCache() { delete[] positions; }

  bool Reserve(std::int32_t n) {
    if (n <= capacity) return true;
    // Same with `n >= 2 * capacity`, `n > 0 * capacity`, `n > 1 * capacity`
    // or `n : 3 * capacity`: the growth rule alone. Every curve still gets a
    // cache of at least its points and the same total; how much room the
    // cache keeps ahead, and so how often it grows, no host sees: a refused
    // block still shows "out of memory" with no point asked for after it,
    // and the next run measures (the contract's cache rows).
    const std::int32_t grown = n > 2 * capacity ? n : 2 * capacity;
    Vec3* fresh = new (std::nothrow) Vec3[static_cast<std::uint32_t>(grown)];
    if (fresh == nullptr) return false;
    delete[] positions;
    positions = fresh;
    capacity = grown;
    return true;
  }
};

// Folds measured segments into the curve and total sums, in segment order.
struct RunningTotal {
  double total = 0.0;
  double curveLength = 0.0;
  bool lastOfCurve[SegmentBatch::kCapacity];

  void Flush(SegmentBatch& batch, BatchKernel kernel, const WeightTable& weights) {
    if (batch.count == 0) return;
    kernel(batch, weights);
    for (int k = 0; k < batch.count; ++k) {
      curveLength = batch.length[k] + curveLength;
      if (lastOfCurve[k]) {
        total = curveLength + total;
        curveLength = 0.0;
      }
    }
    batch.count = 0;
  }
};

}  // namespace

MeasureResult MeasureCurvesFast(const RingQueue<CurveRecord>& curves, BatchKernel kernel) {
  SegmentBatch* const batch = new (std::nothrow) SegmentBatch;
  if (batch == nullptr) return {0.0, MeasureFault::outOfMemory};
  WeightTable weights;
  FillWeightTable(weights);
  PositionCache cache;
  RunningTotal sums;
  MeasureFault fault = MeasureFault::none;
  // A curve without a measured segment adds 0.0, which leaves the total as
  // it is, so it is passed over.
  for (std::int32_t i = 0; i < curves.Size() && fault == MeasureFault::none; ++i) {
    const CurveRecord& curve = curves.At(i);
    const SegmentRange range = MeasuredSegments(curve);
    if (range.first >= range.end) continue;
    const std::int32_t n = curve.points.count;
    if (!cache.Reserve(n)) {
      fault = MeasureFault::outOfMemory;
      break;
    }
    Vec3* const p = cache.positions;
    // Every point shapes a measured segment or its tangent.
    for (std::int32_t k = 0; k < n; ++k) {
      if (!PointPosition(curve.points.ids[k], p[k])) {
        fault = MeasureFault::missingPoint;
        break;
      }
    }
    if (fault != MeasureFault::none) break;
    for (std::int32_t j = range.first; j < range.end; ++j) {
      sums.lastOfCurve[batch->count] = j + 1 == range.end;
      AddCurveSegment(*batch, p, n, j);
      // Same with `!(batch->count == SegmentBatch::kCapacity)` or
      // `batch->count !=`: a flush after every segment measures the same
      // segments, each by itself, and adds them in the same order: the same
      // bits, only slower.
      if (batch->count == SegmentBatch::kCapacity) sums.Flush(*batch, kernel, weights);
    }
  }
  if (fault == MeasureFault::none) sums.Flush(*batch, kernel, weights);
  delete batch;
  if (fault != MeasureFault::none) return {0.0, fault};
  return {sums.total, MeasureFault::none};
}

}  // namespace curvetally
