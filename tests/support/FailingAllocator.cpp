#include "tests/support/FailingAllocator.h"

#include "tests/support/ReplacedNew.h"

namespace curvetally::testing {
namespace {

AllocationFailure failure;
bool armed = false;
std::int64_t allocations = 0;
std::int64_t liveNothrow = 0;

}  // namespace

bool AllocationAllowed(std::size_t, bool nothrowForm) {
  if (!nothrowForm) return true;
  ++allocations;
  return !armed || failure.failAt == 0 ||
         (allocations != failure.failAt && !(failure.failLater && allocations > failure.failAt));
}

void BlockAllocated(std::size_t, bool nothrowForm) {
  if (nothrowForm) ++liveNothrow;
}

void BlockReleased(std::size_t, bool nothrowForm) {
  if (nothrowForm) --liveNothrow;
}

void ArmAllocationFailure(AllocationFailure f) {
  failure = f;
  allocations = 0;
  armed = true;
}

void DisarmAllocationFailure() { armed = false; }
std::int64_t NothrowAllocations() { return allocations; }
std::int64_t LiveNothrowBlocks() { return liveNothrow; }

}  // namespace curvetally::testing
