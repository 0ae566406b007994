// The floor, the kernel without its roots and the unit loops in Avx512 lanes, compiled for that instruction set only.
#if defined(__AVX512F__)
#include "bench/FloorKernels.h"
#include "bench/FloorLoop.h"
#include "bench/UnitLoops.h"

namespace curvetally::bench {

void MeasureFloorAvx512(SegmentBatch& batch, const WeightTable& weights) {
  MeasureFloorLanes<Avx512Lanes>(batch, weights);
}

void MeasureWithoutRootsAvx512(SegmentBatch& batch, const WeightTable& weights) {
  MeasureWithoutRootsLanes<Avx512Lanes>(batch, weights);
}

void RootsLoopAvx512(double* out, int passes) { RootsLoop<Avx512Lanes>(out, passes); }

void ArithmeticLoopAvx512(double* out, int passes) { ArithmeticLoop<Avx512Lanes>(out, passes); }

}  // namespace curvetally::bench
#endif
