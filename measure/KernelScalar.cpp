// The batch kernel one lane at a time, for processors without a vector unit
// this build knows.
#include "measure/LaneKernel.h"

namespace curvetally {
namespace {

struct ScalarLanes {
  using V = double;
  static constexpr int kWidth = 1;
  static V Load(const double* p) { return *p; }
  static void Store(double* p, V v) { *p = v; }
  static V Splat(double d) { return d; }
  static V Add(V a, V b) { return a + b; }
  static V Sub(V a, V b) { return a - b; }
  static V Mul(V a, V b) { return a * b; }
  static V Sqrt(V a) { return std::sqrt(a); }
};

}  // namespace

void MeasureBatchScalar(SegmentBatch& batch, const WeightTable& weights) {
  MeasureBatchLanes<ScalarLanes>(batch, weights);
}

}  // namespace curvetally
