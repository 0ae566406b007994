#include "bench/CountingAllocator.h"

#include "harness/ReplacedNew.h"

namespace curvetally {
namespace {

bench::AllocationCounts counts{};

}  // namespace

bool harness::AllocationAllowed(const harness::BlockRequest&) { return true; }

// Only array and over-aligned blocks, the forms the module asks for: the
// host's containers take plain blocks.
bool harness::BlockAllocated(const harness::BlockRequest& request) {
  if (!request.arrayForm && !request.overAligned) return false;
  if (request.nothrowForm) ++counts.allocations;
  counts.liveBytes += static_cast<std::int64_t>(request.size);
  ++counts.liveBlocks;
  if (counts.liveBytes > counts.peakBytes) counts.peakBytes = counts.liveBytes;
  return true;
}

void harness::BlockReleased(std::size_t size, bool counted) {
  if (!counted) return;
  counts.liveBytes -= static_cast<std::int64_t>(size);
  --counts.liveBlocks;
}

bench::AllocationCounts bench::CurrentAllocations() { return counts; }

void bench::ResetAllocationCounts() {
  counts.allocations = 0;
  counts.peakBytes = counts.liveBytes;
}

}  // namespace curvetally
