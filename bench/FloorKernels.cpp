#include "bench/FloorKernels.h"

#include "bench/FloorLoop.h"

namespace curvetally::bench {

void MeasureFloorScalar(SegmentBatch& batch, const WeightTable& weights) {
  MeasureFloorLanes<ScalarLanes>(batch, weights);
}

BatchKernel FloorFor(KernelIsa isa) {
  if (KernelFor(isa) == nullptr) return nullptr;
  switch (isa) {
    case KernelIsa::scalar:
      return MeasureFloorScalar;
#if defined(__x86_64__) || defined(__i386__)
    case KernelIsa::sse2:
      return MeasureFloorSse2;
    case KernelIsa::avx2:
      return MeasureFloorAvx2;
    case KernelIsa::avx512:
      return MeasureFloorAvx512;
#endif
    default:
      return nullptr;
  }
}

}  // namespace curvetally::bench
