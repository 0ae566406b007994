// Measures random scenes by the reference and by batch kernels, comparing
// the totals bit for bit: every row of the kernel table the processor runs,
// and the kernel's template on portable lanes at every vector width.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/Kernels.h"

namespace curvetally::testing {

// One kernel to hold to the reference.
struct KernelCase {
  std::string name;        // a row's name, or "portableN" for the template on N portable lanes
  BatchKernel kernel;      // null when this processor cannot run it
  std::string notRunHere;  // why not, when kernel is null
};

// Every row of Kernels(), in the table's order, then the template on
// portable lanes at each vector kernel's width, 2, 4 and 8, and at 16.
std::vector<KernelCase> KernelCases();

struct KernelComparison {
  std::vector<std::string> kernels;  // the kernels compared
  std::vector<std::string> notRun;   // the others, each with why
  int compared = 0;                  // totals compared
  std::uint64_t digest = 0;          // of the reference totals' bits, the same on every build
  std::string mismatch;              // empty, or the first difference with the seed that replays it
};

// Scenes RandomCurves(1) ... RandomCurves(seeds) by each case that runs
// here; stops at the first mismatch.
KernelComparison CompareKernelsWithReference(const std::vector<KernelCase>& cases, std::uint64_t seeds);

}  // namespace curvetally::testing
