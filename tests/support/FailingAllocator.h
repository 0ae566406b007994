// Fails the module's allocations as a test tells it, through the replaced
// operator new (harness/ReplacedNew.h), in every form: a nothrow form
// returns null and a throwing one throws std::bad_alloc, as an exhausted heap
// does. The module's allocations are the blocks asked for by code of the
// module file (CURVETALLY_MODULE_FILE) loaded into this program, which
// exports its symbols, so the module binds to them; the program's own blocks
// are never failed. Also counts the module's blocks still held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace curvetally::testing {

struct AllocationFailure {
  std::int64_t failAt = 0;       // the first of the module's allocations to fail, from 1; 0: none
  bool failLater = false;        // fail every one after it too
  std::size_t largestBlock = 0;  // refuse every block of more bytes, as a fragmented address space does; 0: no limit
  // Called once, at the first block refused; it runs inside operator new, so
  // it must not allocate.
  std::function<void()> onFirstRefusal;
};

// Starts counting the module's allocations from zero and failing as told.
void ArmAllocationFailure(AllocationFailure failure);
void DisarmAllocationFailure();

// The module's allocations since the last arm, failed ones included.
std::int64_t ModuleAllocations();
// The largest block the module asked for since the last arm, in bytes.
std::size_t LargestModuleBlock();
// The module's blocks allocated and not yet released.
std::int64_t LiveModuleBlocks();

// The one sweep of failed allocations, SQLite's way: for n = 1, 2, ... calls
// `point(n)`, which runs the case with the module's n-th allocation failed
// (arming the failure itself, where the case needs it: at load, for the run,
// in a child process), until a point answers false: its run made fewer than
// n allocations, so it injected no failure, or it went wrong (the point has
// said how). Returns the number of points that injected a failure and held.
std::int64_t FailEachAllocationInTurn(const std::function<bool(std::int64_t n)>& point);

}  // namespace curvetally::testing
