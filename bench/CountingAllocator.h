// Counts the module's allocations: it allocates only through the nothrow
// forms of operator new (arrays, and its over-aligned batch), which this
// benchmark replaces with every other form (harness/ReplacedNew.h).
// Bytes are counted for every array and over-aligned block, nearly all of
// them the module's: the host's containers take plain blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace curvetally::bench {

struct AllocationCounts {
  std::int64_t allocations;  // nothrow allocations
  std::int64_t liveBytes;    // array bytes asked for and held now
  std::int64_t peakBytes;    // most array bytes held at once since the reset
  std::int64_t liveBlocks;   // array blocks held now
};

AllocationCounts CurrentAllocations();
// Zeroes the allocation count and starts the peak from what is held now.
void ResetAllocationCounts();

}  // namespace curvetally::bench
