/*
 * Gives a route its scene before the host is built, then copies each activation's log and messages
 * into a record that outlives the next ClearLog.
 */
#include "tests/support/routes/RouteParts.h"

#include <variant>

#include "host/CallLog.h"

namespace curvetally::testing {

Outcome Unable(const std::string& why) {
  Outcome outcome;
  outcome.error = why;
  return outcome;
}

Activation Seen(const host::SimHost& host, std::size_t messagesBefore) {
  Activation seen;
  for (const host::HostCall& call : host.Log().calls) seen.trace.push_back(host::TraceLine(call));
  if (!host.Log().calls.empty()) {
    // Unless the last call logged is an ActivationResult, `result` keeps its default.
    if (const auto* end = std::get_if<host::ActivationResult>(&host.Log().calls.back())) seen.result = end->result;
  }
  seen.messages.assign(host.Messages().begin() + static_cast<std::ptrdiff_t>(messagesBefore), host.Messages().end());
  seen.fetched = host.PointsFetched();
  return seen;
}

host::Scene SceneOf(const RunSetup& setup, std::string& error) {
  // Callers judge success by `error` alone, so it must come in empty: this path leaves it
  // untouched.
  if (setup.sceneFile.empty()) return setup.scene;
  host::Scene scene;
  if (!host::LoadSceneFile(setup.sceneFile, scene, error)) error = "the scene did not load: " + error;
  return scene;
}

}  // namespace curvetally::testing
