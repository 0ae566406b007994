// Fails the module's allocations as a test tells it, through the replaced
// operator new (tests/support/ReplacedNew.h): the module allocates only
// through the nothrow forms, and a module file loaded into this program
// (which exports its symbols) binds to them. Also counts the nothrow blocks
// still held.
#pragma once

#include <cstdint>

namespace curvetally::testing {

struct AllocationFailure {
  std::int64_t failAt = 0;  // the first nothrow allocation to fail, from 1; 0: none
  bool failLater = false;   // fail every one after it too
};

// Starts counting nothrow allocations from zero and failing as told.
void ArmAllocationFailure(AllocationFailure failure);
void DisarmAllocationFailure();

// Nothrow allocations since the last arm.
std::int64_t NothrowAllocations();
// Nothrow blocks allocated and not yet released.
std::int64_t LiveNothrowBlocks();

}  // namespace curvetally::testing
