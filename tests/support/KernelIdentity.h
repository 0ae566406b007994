// Measures random scenes by the reference and by every batch kernel this
// processor runs, comparing the totals bit for bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/Kernels.h"

namespace curvetally::testing {

struct KernelComparison {
  std::vector<const KernelRow*> kernels;  // the kernels compared
  int compared = 0;                       // totals compared
  std::uint64_t digest = 0;               // of the reference totals' bits, the same on every build
  std::string mismatch;                   // empty, or the first difference with the seed that replays it
};

// Scenes RandomCurves(1) ... RandomCurves(seeds); stops at the first mismatch.
KernelComparison CompareKernelsWithReference(std::uint64_t seeds);

}  // namespace curvetally::testing
