// Two loops no kernel can beat: the floor, the same batch loop with only the
// square roots and the chord sums, and the kernel's own loop with the square
// roots left out. Every kernel does at least the work of each.
#pragma once

#include "measure/Kernels.h"

namespace curvetally::bench {

// Null where KernelFor gives null. The lengths they write are meaningless.
BatchKernel FloorFor(KernelIsa isa);
// The kernel of that width with its square roots left out.
BatchKernel WithoutRootsFor(KernelIsa isa);

// The unit loops (bench/UnitLoops.h) of a vector width: square roots alone
// and a chord's kind of arithmetic alone. Null where the build or the
// processor lacks the width, and for scalar lanes.
using UnitLoop = void (*)(double* out, int passes);
struct UnitLoops {
  UnitLoop roots = nullptr;
  UnitLoop arithmetic = nullptr;
};
UnitLoops UnitLoopsFor(KernelIsa isa);

void MeasureFloorScalar(SegmentBatch& batch, const WeightTable& weights);
void MeasureFloorSse2(SegmentBatch& batch, const WeightTable& weights);
void MeasureFloorAvx2(SegmentBatch& batch, const WeightTable& weights);
void MeasureFloorAvx512(SegmentBatch& batch, const WeightTable& weights);
void MeasureWithoutRootsScalar(SegmentBatch& batch, const WeightTable& weights);
void MeasureWithoutRootsSse2(SegmentBatch& batch, const WeightTable& weights);
void MeasureWithoutRootsAvx2(SegmentBatch& batch, const WeightTable& weights);
void MeasureWithoutRootsAvx512(SegmentBatch& batch, const WeightTable& weights);
void RootsLoopSse2(double* out, int passes);
void RootsLoopAvx2(double* out, int passes);
void RootsLoopAvx512(double* out, int passes);
void ArithmeticLoopSse2(double* out, int passes);
void ArithmeticLoopAvx2(double* out, int passes);
void ArithmeticLoopAvx512(double* out, int passes);

}  // namespace curvetally::bench
