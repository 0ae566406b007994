#include "bench/FloorKernels.h"

#include "bench/FloorLoop.h"

namespace curvetally::bench {
namespace {

struct BenchLoops {
  BatchKernel floor = nullptr;
  BatchKernel withoutRoots = nullptr;
  UnitLoops units;
};

BenchLoops LoopsFor(KernelIsa isa) {
  if (KernelFor(isa) == nullptr) return {};
  switch (isa) {
    case KernelIsa::scalar:
      return {MeasureFloorScalar, MeasureWithoutRootsScalar, {}};
#if defined(__x86_64__) || defined(__i386__)
    case KernelIsa::sse2:
      return {MeasureFloorSse2, MeasureWithoutRootsSse2, {RootsLoopSse2, ArithmeticLoopSse2}};
    case KernelIsa::avx2:
      return {MeasureFloorAvx2, MeasureWithoutRootsAvx2, {RootsLoopAvx2, ArithmeticLoopAvx2}};
    case KernelIsa::avx512:
      return {MeasureFloorAvx512, MeasureWithoutRootsAvx512, {RootsLoopAvx512, ArithmeticLoopAvx512}};
#endif
    default:
      return {};
  }
}

}  // namespace

void MeasureFloorScalar(SegmentBatch& batch, const WeightTable& weights) {
  MeasureFloorLanes<ScalarLanes>(batch, weights);
}

void MeasureWithoutRootsScalar(SegmentBatch& batch, const WeightTable& weights) {
  MeasureWithoutRootsLanes<ScalarLanes>(batch, weights);
}

UnitLoops UnitLoopsFor(KernelIsa isa) { return LoopsFor(isa).units; }

BatchKernel FloorFor(KernelIsa isa) { return LoopsFor(isa).floor; }

BatchKernel WithoutRootsFor(KernelIsa isa) { return LoopsFor(isa).withoutRoots; }

}  // namespace curvetally::bench
