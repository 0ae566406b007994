// The floor, the kernel without its roots and the unit loops in Sse2 lanes, compiled for that instruction set only.
#if defined(__SSE2__)
#include "bench/FloorKernels.h"
#include "bench/FloorLoop.h"
#include "bench/UnitLoops.h"

namespace curvetally::bench {

void MeasureFloorSse2(SegmentBatch& batch, const WeightTable& weights) { MeasureFloorLanes<Sse2Lanes>(batch, weights); }

void MeasureWithoutRootsSse2(SegmentBatch& batch, const WeightTable& weights) {
  MeasureWithoutRootsLanes<Sse2Lanes>(batch, weights);
}

void RootsLoopSse2(double* out, int passes) { RootsLoop<Sse2Lanes>(out, passes); }

void ArithmeticLoopSse2(double* out, int passes) { ArithmeticLoop<Sse2Lanes>(out, passes); }

}  // namespace curvetally::bench
#endif
