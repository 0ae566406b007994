// Two loops no kernel can beat: the floor, the same batch loop with only the
// square roots and the chord sums, and the kernel's own loop with the square
// roots left out. Every kernel does at least the work of each. Beside them,
// the unit loops (bench/UnitLoops.h): square roots alone and a chord's kind
// of arithmetic alone.
#pragma once

#include "measure/Kernels.h"

namespace curvetally::bench {

using UnitLoop = void (*)(double* out, int passes);
struct UnitLoops {
  UnitLoop roots = nullptr;
  UnitLoop arithmetic = nullptr;
};

// The loops of one width. The lengths they write are meaningless.
struct BenchLoops {
  BatchKernel floor = nullptr;
  BatchKernel withoutRoots = nullptr;  // the kernel of that width with its square roots left out
  UnitLoops units;                     // null for scalar lanes
};

// The loops of a kernel's width; all null where KernelFor gives null, or
// where the benchmark has no loops of that name.
BenchLoops LoopsFor(const KernelRow& row);

// Each width's loops, from a source compiled for its instruction set: the
// scalar ones here, a vector width's from bench/FloorWidth.cpp, built once
// for every vector kernel (bench/CMakeLists.txt).
struct WidthLoops {
  const char* name;  // the kernel row's
  BenchLoops (*loops)();
};
BenchLoops ScalarLoops();

}  // namespace curvetally::bench
