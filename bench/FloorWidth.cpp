// The floor, the kernel without its roots and the unit loops of one vector
// width, compiled once a vector kernel with its instruction set's flag
// (bench/CMakeLists.txt), which also names the width's lane type,
// CURVETALLY_LANES, and the function that hands the loops out,
// CURVETALLY_WIDTH_LOOPS.
#include "bench/FloorKernels.h"
#include "bench/FloorLoop.h"
#include "bench/UnitLoops.h"

namespace curvetally::bench {

BenchLoops CURVETALLY_WIDTH_LOOPS() {
  using Lanes = CURVETALLY_LANES;
  return {MeasureFloorLanes<Lanes>, MeasureWithoutRootsLanes<Lanes>, {RootsLoop<Lanes>, ArithmeticLoop<Lanes>}};
}

}  // namespace curvetally::bench
