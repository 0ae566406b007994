// The floor and the kernel without its roots in Avx512 lanes, compiled for that instruction set only.
#if defined(__AVX512F__)
#include "bench/FloorKernels.h"
#include "bench/FloorLoop.h"

namespace curvetally::bench {

void MeasureFloorAvx512(SegmentBatch& batch, const WeightTable& weights) {
  MeasureFloorLanes<Avx512Lanes>(batch, weights);
}

void MeasureWithoutRootsAvx512(SegmentBatch& batch, const WeightTable& weights) {
  MeasureWithoutRootsLanes<Avx512Lanes>(batch, weights);
}

}  // namespace curvetally::bench
#endif
