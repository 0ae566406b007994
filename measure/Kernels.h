// The batch kernels: one per instruction set, all giving the same bits, and
// the rule that picks the one the command runs.
#pragma once

#include <cstdint>

#include "measure/SegmentBatch.h"
#include "measure/Vec3.h"
#include "measure/WeightTable.h"

namespace curvetally {

// Fills length[0 .. count - 1]; lanes past count may be computed too and
// are ignored.
using BatchKernel = void (*)(SegmentBatch& batch, const WeightTable& weights);

// The instruction sets a kernel can be built for.
enum class KernelIsa : std::uint8_t { scalar, sse2, avx2, avx512 };

// Every kernel, narrowest first: what tests, tools and benchmarks iterate.
inline constexpr KernelIsa kKernelIsas[] = {KernelIsa::scalar, KernelIsa::sse2, KernelIsa::avx2, KernelIsa::avx512};

// The entry points. The vector ones are defined only in x86 builds and
// reached only through KernelFor.
void MeasureBatchScalar(SegmentBatch& batch, const WeightTable& weights);
void MeasureBatchSse2(SegmentBatch& batch, const WeightTable& weights);
void MeasureBatchAvx2(SegmentBatch& batch, const WeightTable& weights);
void MeasureBatchAvx512(SegmentBatch& batch, const WeightTable& weights);

// Null when this build or this processor lacks the instruction set.
BatchKernel KernelFor(KernelIsa isa);
// The kernel the command runs: the first of AVX-512, AVX2, SSE2 and scalar
// that the processor's feature flags offer. Nothing is timed.
BatchKernel ChosenKernel();
const char* IsaName(KernelIsa isa);

// One segment in the scalar order, with the wide-range distance where the
// plain sum of squares overflows: what every lane must equal.
double SegmentLengthScalar(const Vec3& p0, const Vec3& p1, const Vec3& t0, const Vec3& t1, const WeightTable& weights);

}  // namespace curvetally
