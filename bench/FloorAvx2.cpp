// The floor and the kernel without its roots in Avx2 lanes, compiled for that instruction set only.
#if defined(__AVX2__)
#include "bench/FloorKernels.h"
#include "bench/FloorLoop.h"

namespace curvetally::bench {

void MeasureFloorAvx2(SegmentBatch& batch, const WeightTable& weights) { MeasureFloorLanes<Avx2Lanes>(batch, weights); }

void MeasureWithoutRootsAvx2(SegmentBatch& batch, const WeightTable& weights) {
  MeasureWithoutRootsLanes<Avx2Lanes>(batch, weights);
}

}  // namespace curvetally::bench
#endif
