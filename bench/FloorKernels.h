// The floor under every kernel: the same batch loop with only the square
// roots and the chord sums. No order of the kernel's other operations can
// beat it, since the square-root unit is the binding limit.
#pragma once

#include "measure/Kernels.h"

namespace curvetally::bench {

// Null where KernelFor gives null. The lengths it writes are meaningless.
BatchKernel FloorFor(KernelIsa isa);

void MeasureFloorScalar(SegmentBatch& batch, const WeightTable& weights);
void MeasureFloorSse2(SegmentBatch& batch, const WeightTable& weights);
void MeasureFloorAvx2(SegmentBatch& batch, const WeightTable& weights);
void MeasureFloorAvx512(SegmentBatch& batch, const WeightTable& weights);

}  // namespace curvetally::bench
