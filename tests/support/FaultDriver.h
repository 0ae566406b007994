// The one driver of the module's failed allocations, SQLite's way: a case
// says where its fault goes (an Injection: a fault as it stands, each
// allocation in turn, the run's last, the largest block), and the driver
// runs the case at each point that names, in this process or in a child
// process of its own, and says which points did not hold, each by its
// fault's name (FaultName): "allocation 7 of the run and every later one:
// the next run showed ...". The faults themselves, and the allocator that
// makes them, are tests/support/FailingAllocator.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tests/support/FailingAllocator.h"

namespace curvetally::testing {

// Where a case's fault goes.
enum class FaultPlace : std::uint8_t {
  given,         // the fault as it stands; none: the case runs with no fault
  eachInTurn,    // the fault's kind at allocation 1, 2, ... in turn, each in a run of its own
  runsLast,      // the fault's kind at the fault-free run's last allocation
  largestBlock,  // every block as large as the fault-free run's largest (blocksOver one byte less)
};

struct Injection {
  FaultPlace place = FaultPlace::given;
  // given: the whole fault. eachInTurn and runsLast: its kind, once or
  // fromThenOn, and where its count starts; the driver finds n. largestBlock:
  // unused.
  Fault fault;
};

Injection Given(const Fault& fault);
Injection EachInTurn(FaultKind kind, CountFrom from = CountFrom::firstRun);
Injection RunsLast(FaultKind kind, CountFrom from = CountFrom::firstRun);
Injection LargestBlock();

// The place in words: FaultName of a given fault, "each allocation of the
// run in turn", "the run's last allocation", "every block as large as the
// run's largest".
std::string InjectionName(const Injection& injection);

// What a case's run at one point showed that it should not have, a line
// each; both empty when it held.
struct PointEnd {
  std::string anyRun;   // of what every run keeps, met or not: no exception, no violation, nothing left
  std::string faulted;  // of the case's own outcome under its fault
};

// The case's run with no fault: what it allocates, counted as its fault would be.
struct Footprint {
  std::int64_t allocations = 0;
  std::int64_t largestBlock = 0;  // in bytes
};

enum class Isolation : std::uint8_t {
  thisProcess,   // each point in the test's own process: cheap, but a crash ends the program
  childProcess,  // each point (and the fault-free run) in a child process, so a crash ends only that point, named
};

struct FaultCase {
  // Runs the case with `fault` armed (ModuleFileSetup::fault) and says what did not hold.
  std::function<PointEnd(const Fault& fault)> point;
  // The case's run with `noFault` (no fault, counted from where the
  // injection counts): every place but `given` is found from it.
  std::function<Footprint(const Fault& noFault)> footprint;
  Isolation isolation = Isolation::thisProcess;
};

struct Driven {
  std::int64_t refusing = 0;  // the points at which the allocator refused a block
  std::string wrong;          // each point that did not hold, by its fault's name, and what did not
};

// Runs `faultCase` at each point `injection` names. A point counts as met
// when the allocator refused a block in its run, as the allocator itself
// saw it (BlockRefused). A single point (given, the last, the largest) is
// held to all of its PointEnd, met or not: a case may hold that its run ends
// before the fault. A sweep's point is held to `faulted` only when met; the
// first point past the fault-free run's last allocation, which meets
// nothing, ends the sweep, held to `anyRun` alone; a point that did not hold
// ends it too. A sweep must meet exactly the fault-free run's allocations.
Driven Drive(const Injection& injection, const FaultCase& faultCase);

}  // namespace curvetally::testing
