// The floor, the kernel without its roots and the unit loops in Avx2 lanes, compiled for that instruction set only.
#if defined(__AVX2__)
#include "bench/FloorKernels.h"
#include "bench/FloorLoop.h"
#include "bench/UnitLoops.h"

namespace curvetally::bench {

void MeasureFloorAvx2(SegmentBatch& batch, const WeightTable& weights) { MeasureFloorLanes<Avx2Lanes>(batch, weights); }

void MeasureWithoutRootsAvx2(SegmentBatch& batch, const WeightTable& weights) {
  MeasureWithoutRootsLanes<Avx2Lanes>(batch, weights);
}

void RootsLoopAvx2(double* out, int passes) { RootsLoop<Avx2Lanes>(out, passes); }

void ArithmeticLoopAvx2(double* out, int passes) { ArithmeticLoop<Avx2Lanes>(out, passes); }

}  // namespace curvetally::bench
#endif
