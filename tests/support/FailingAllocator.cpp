/*
 * Counts the blocks that the module file's code allocates and refuses chosen ones, so a test can
 * see how the module takes a failed allocation. A test arms a fault, the hooks at the end consult
 * it for each request, and the counters can be read afterwards. Requests from other code pass
 * untouched, told apart by the caller's address. Counting goes on while disarmed; only refusal
 * needs arming.
 */
#include "tests/support/FailingAllocator.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <utility>

#include "harness/ReplacedNew.h"

#ifndef CURVETALLY_MODULE_FILE
#error "the failing allocator needs the module file's path, CURVETALLY_MODULE_FILE"
#endif

namespace curvetally::testing {
namespace {

Fault failure;
std::function<void()> onRefusal;
bool armed = false;
bool refused = false;
std::int64_t allocations = 0;
std::size_t largest = 0;
// Not reset by arming: a block allocated before may be released after, which would take a fresh
// count below zero.
std::int64_t liveBlocks = 0;

const char* FileName(const char* path) {
  const char* const slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// Whether the code at `caller` belongs to the module file. The loader's
// lock-free lookup, as unwinders use it: it is asked for every block of the
// process, and also while the module's own constructors run inside dlopen.
bool FromModule(const void* caller) {
  dl_find_object found;
  if (_dl_find_object(const_cast<void*>(caller), &found) != 0 || found.dlfo_link_map == nullptr) return false;
  const char* const name = found.dlfo_link_map->l_name;
  // Only the last path component is compared, so `/a/m.so` and `./m.so` match, whichever path the
  // loader recorded.
  return name != nullptr && std::strcmp(FileName(name), FileName(CURVETALLY_MODULE_FILE)) == 0;
}

}  // namespace

std::string FaultName(const Fault& fault) {
  const std::string n = std::to_string(fault.n);
  const std::string counted = fault.from == CountFrom::load ? " from the load" : " of the run";
  switch (fault.kind) {
    case FaultKind::none:
      return "no fault";
    case FaultKind::once:
      return "allocation " + n + counted;
    case FaultKind::fromThenOn:
      return "allocation " + n + counted + " and every later one";
    case FaultKind::blocksOver:
      return "every block over " + n + " bytes";
  }
  return "?";
}

// Counting restarts here whatever `from` says, so the caller must arm just before the load or the
// run that `from` names.
void ArmAllocationFailure(const Fault& fault, std::function<void()> onFirstRefusal) {
  failure = fault;
  onRefusal = std::move(onFirstRefusal);
  allocations = 0;
  largest = 0;
  refused = false;
  armed = true;
}

void DisarmAllocationFailure() { armed = false; }
std::int64_t ModuleAllocations() { return allocations; }
std::size_t LargestModuleBlock() { return largest; }
std::int64_t LiveModuleBlocks() { return liveBlocks; }

bool BlockRefused() { return refused; }

}  // namespace curvetally::testing

// The harness's hooks, called for every block of the program.
namespace curvetally::harness {

using testing::allocations;
using testing::armed;
using testing::failure;
using testing::FaultKind;
using testing::onRefusal;
using testing::FromModule;
using testing::largest;
using testing::liveBlocks;
using testing::refused;

bool AllocationAllowed(const BlockRequest& request) {
  if (!FromModule(request.caller)) return true;
  // Counted before the decision, refused requests included, so n is 1-based: with n = 3, `once`
  // refuses the third alone, `fromThenOn` the third and all after it.
  ++allocations;
  if (request.size > largest) largest = request.size;
  if (!armed) return true;
  bool allowed = true;
  switch (failure.kind) {
    case FaultKind::none:
      break;
    case FaultKind::once:
      allowed = allocations != failure.n;
      break;
    case FaultKind::fromThenOn:
      allowed = allocations < failure.n;
      break;
    case FaultKind::blocksOver:
      allowed = request.size <= static_cast<std::size_t>(failure.n);
      break;
  }
  if (!allowed && !refused) {
    // Set before the callback, so a module allocation refused inside it cannot call it again.
    refused = true;
    if (onRefusal) onRefusal();
  }
  return allowed;
}

bool BlockAllocated(const BlockRequest& request) {
  if (!FromModule(request.caller)) return false;
  ++liveBlocks;
  return true;
}

void BlockReleased(std::size_t, bool counted) {
  // Goes by the flag, not by who frees, since code outside the module may release a block the
  // module allocated.
  if (counted) --liveBlocks;
}

}  // namespace curvetally::harness
