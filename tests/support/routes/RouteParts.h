// What the routes share: how a run that cannot be made is told, and what
// the simulated host in this process saw of one activation.
#pragma once

#include <cstddef>
#include <string>

#include "host/Scene.h"
#include "host/SimHost.h"
#include "tests/support/Run.h"

namespace curvetally::testing {

Outcome Unable(const std::string& why);

// The activation the simulated host just ran, from its log and its
// messages after the first `messagesBefore`.
Activation Seen(const host::SimHost& host, std::size_t messagesBefore);

// The scene the setup names: its file, read as the host reads it, or its
// scene. `error` says why a file did not load.
host::Scene SceneOf(const RunSetup& setup, std::string& error);

}  // namespace curvetally::testing
