#include "bench/CountingAllocator.h"

#include "tests/support/ReplacedNew.h"

namespace curvetally {
namespace {

bench::AllocationCounts counts{};

}  // namespace

bool testing::AllocationAllowed(std::size_t, bool) { return true; }

void testing::BlockAllocated(std::size_t size, bool nothrowForm) {
  if (nothrowForm) ++counts.allocations;
  counts.liveBytes += static_cast<std::int64_t>(size);
  if (counts.liveBytes > counts.peakBytes) counts.peakBytes = counts.liveBytes;
}

void testing::BlockReleased(std::size_t size, bool) { counts.liveBytes -= static_cast<std::int64_t>(size); }

bench::AllocationCounts bench::CurrentAllocations() { return counts; }

void bench::ResetAllocationCounts() {
  counts.allocations = 0;
  counts.peakBytes = counts.liveBytes;
}

}  // namespace curvetally
