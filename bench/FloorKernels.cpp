/*
 * Matches a kernel row to its benchmark loops by comparing names, after KernelFor has accepted the
 * row; an unmatched name yields all-null loops.
 */
#include "bench/FloorKernels.h"

#include <cstring>

#include "bench/FloorLoop.h"
#include "bench/WidthLoops.h"

namespace curvetally::bench {

BenchLoops ScalarLoops() { return {MeasureFloorLanes<ScalarLanes>, MeasureWithoutRootsLanes<ScalarLanes>, {}}; }

BenchLoops LoopsFor(const KernelRow& row) {
  if (KernelFor(row) == nullptr) return {};
  for (const WidthLoops& width : kWidthLoops) {
    if (std::strcmp(width.name, row.name) == 0) return width.loops();
  }
  return {};
}

}  // namespace curvetally::bench
