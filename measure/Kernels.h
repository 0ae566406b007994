// The batch kernels: one per instruction set, all giving the same bits, in
// one table that also says which one the command runs.
#pragma once

#include <span>

#include "measure/SegmentBatch.h"
#include "measure/Vec3.h"
#include "measure/WeightTable.h"

namespace curvetally {

// Fills length[0 .. count - 1]; lanes past count may be computed too and
// are ignored.
using BatchKernel = void (*)(SegmentBatch& batch, const WeightTable& weights);

// One instruction set's kernel.
struct KernelRow {
  const char* name;     // what tests, tools and benchmarks print
  const char* feature;  // the processor's feature flag, as /proc/cpuinfo names it; empty: every processor
  bool (*offered)();    // whether this processor reports the feature
  BatchKernel kernel;
};

// Every kernel this build holds, in the order the command tries them.
std::span<const KernelRow> Kernels();

// The row's kernel, or null when this processor lacks its instruction set.
BatchKernel KernelFor(const KernelRow& row);
// The kernel the command runs: the first in Kernels() that the processor's
// feature flags offer. Nothing is timed.
BatchKernel ChosenKernel();

// One segment in the scalar order, with the wide-range distance where the
// plain sum of squares overflows: what every lane must equal.
double SegmentLengthScalar(const Vec3& p0, const Vec3& p1, const Vec3& t0, const Vec3& t1, const WeightTable& weights);

}  // namespace curvetally
