// The floor and the kernel without its roots in Sse2 lanes, compiled for that instruction set only.
#if defined(__SSE2__)
#include "bench/FloorKernels.h"
#include "bench/FloorLoop.h"

namespace curvetally::bench {

void MeasureFloorSse2(SegmentBatch& batch, const WeightTable& weights) { MeasureFloorLanes<Sse2Lanes>(batch, weights); }

void MeasureWithoutRootsSse2(SegmentBatch& batch, const WeightTable& weights) {
  MeasureWithoutRootsLanes<Sse2Lanes>(batch, weights);
}

}  // namespace curvetally::bench
#endif
