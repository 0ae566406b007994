// Fails the module's allocations as a test tells it, through the replaced
// operator new (harness/ReplacedNew.h), in every form: a nothrow form
// returns null and a throwing one throws std::bad_alloc, as an exhausted heap
// does. The module's allocations are the blocks asked for by code of the
// module file (CURVETALLY_MODULE_FILE) loaded into this program, which
// exports its symbols, so the module binds to them; the program's own blocks
// are never failed. Also counts the module's blocks still held. The cases
// that fail them go through the fault driver (tests/support/FaultDriver.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace curvetally::testing {

// The faults the host's process can meet, as data: what fails, from which
// allocation or above which size.
enum class FaultKind : std::uint8_t {
  none,
  once,        // the n-th of the module's allocations fails, the later ones are served: a passing shortage
  fromThenOn,  // the n-th and every later one fail: an exhausted heap
  blocksOver,  // every block of more than n bytes fails, as a fragmented address space refuses what it cannot place
};

// Where the module's allocations are counted from, 1 the first.
enum class CountFrom : std::uint8_t { firstRun, load };

struct Fault {
  FaultKind kind = FaultKind::none;
  std::int64_t n = 0;
  CountFrom from = CountFrom::firstRun;
};

// The fault in words, for a case's name and its failure messages:
// "allocation 3 of the run", "allocation 3 from the load and every later
// one", "every block over 4096 bytes".
std::string FaultName(const Fault& fault);

// Starts counting the module's allocations from zero and failing as
// `fault` says. `onFirstRefusal` is called once, at the first block refused;
// it runs inside operator new, so it must not allocate.
void ArmAllocationFailure(const Fault& fault, std::function<void()> onFirstRefusal = {});
void DisarmAllocationFailure();

// The module's allocations since the last arm, failed ones included.
std::int64_t ModuleAllocations();
// The largest block the module asked for since the last arm, in bytes.
std::size_t LargestModuleBlock();
// The module's blocks allocated and not yet released.
std::int64_t LiveModuleBlocks();
// Whether a block of the module was refused since the last arm.
bool BlockRefused();

}  // namespace curvetally::testing
