// Measures random scenes by the reference and by batch kernels, comparing
// the totals bit for bit: every row of the kernel table the processor runs,
// and the kernel's template on portable lanes at every vector width.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/Kernels.h"

namespace curvetally::testing {

// Every row of Kernels(), in the table's order, then the kernel's template
// on portable lanes at each vector kernel's width, 2, 4 and 8, and at 16, as
// rows named "portableN" that every processor runs. Both tables are copied
// whole: whether this machine runs a row is asked of the row (KernelFor), so
// none can be left out here.
std::vector<KernelRow> KernelCases();

// Why this machine does not run `row`, when KernelFor(row) is null.
std::string NotRunHere(const KernelRow& row);

struct KernelComparison {
  std::vector<std::string> kernels;  // the kernels compared
  std::vector<std::string> notRun;   // the others, each with why
  int compared = 0;                  // totals compared
  std::uint64_t digest = 0;          // of the reference totals' bits, the same on every build
  std::string mismatch;              // empty, or the first difference with the seed that replays it
};

// Scenes RandomCurves(1) ... RandomCurves(seeds) by each case that runs
// here; stops at the first mismatch.
KernelComparison CompareKernelsWithReference(const std::vector<KernelRow>& cases, std::uint64_t seeds);

}  // namespace curvetally::testing
