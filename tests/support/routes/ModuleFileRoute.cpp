// The real module file in a session as the host keeps one, against the
// simulated host in this process, the module's allocations counted and
// failed by the failing allocator (tests/support/FailingAllocator.h).
#include <cstdint>

#include "host/ModuleSession.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/Run.h"
#include "tests/support/routes/RouteParts.h"

namespace curvetally::testing {

Outcome Run(const ModuleFileSetup& setup) {
  std::string error;
  const host::Scene scene = SceneOf(setup, error);
  if (!error.empty()) return Unable(error);
  const std::string path = setup.module.empty() ? std::string(CURVETALLY_MODULE_FILE) : setup.module;
  const std::int64_t liveBefore = LiveModuleBlocks();
  Outcome outcome;
  host::SimHost host(scene, setup.host);
  host.polygonHook = setup.here.polygonHook;
  std::size_t fetchedAtRefusal = SIZE_MAX;
  // Reads a size only: it runs inside operator new.
  const auto noteRefusal = [&] { fetchedAtRefusal = host.PointsFetched().size(); };
  const auto arm = [&] { ArmAllocationFailure(setup.fault, noteRefusal); };
  if (setup.fault.from == CountFrom::load) arm();
  // As the host runs it: the start hook after the load, the end hook before the unload.
  host::ModuleSession session;
  if (!host::OpenSession(path, session, error)) {
    DisarmAllocationFailure();
    return Unable(error);
  }
  outcome.startValue = reinterpret_cast<std::uintptr_t>(session.startValue);
  for (int i = 0; i < setup.activations; ++i) {
    if (i == 0 && setup.fault.from == CountFrom::firstRun) arm();
    if (setup.here.beforeActivation) setup.here.beforeActivation(i);
    host.ClearLog();
    const std::size_t before = host.Messages().size();
    std::string escaped;
    ActivateCatching(session, host, escaped);
    outcome.activations.push_back(Seen(host, before));
    outcome.activations.back().escaped = escaped;
    if (i == 0) {
      outcome.allocations = ModuleAllocations();
      outcome.largestBlock = static_cast<std::int64_t>(LargestModuleBlock());
      DisarmAllocationFailure();
      if (fetchedAtRefusal != SIZE_MAX)
        outcome.fetchedAfterRefusal = static_cast<std::int64_t>(host.PointsFetched().size() - fetchedAtRefusal);
    }
    outcome.activations.back().held = LiveModuleBlocks() - liveBefore;
  }
  outcome.violation = host.Violation();
  host::CloseSession(session);
  outcome.stayedLoaded = host::ModuleResident(path);
  outcome.leftAfterUnload = LiveModuleBlocks() - liveBefore;
  return outcome;
}

}  // namespace curvetally::testing
