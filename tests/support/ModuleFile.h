// The real module file, loaded as the host loads it and its command found,
// for the tests that run the file itself.
#pragma once

#include <string>

#include "host/ModuleLoader.h"
#include "host/SimHost.h"
#include "module/HostInterface.h"

namespace curvetally::testing {

struct LoadedCommand {
  host::LoadedModule module;
  ActivateFunction activate = nullptr;  // null when loading or finding failed
  std::string error;                    // why, then
};

// Loads `path` and finds the command "CurveTally" of class "CommandSequence"
// in its descriptor; unload with host::UnloadModule(loaded.module).
LoadedCommand LoadCommand(const std::string& path);

// Activates `activate` on `host`. Nothing may leave the command as an
// exception, and a real host written in C could not catch one: one that does
// is caught here and described in `escaped` ("std::bad_alloc" and its
// text), so the test fails saying so instead of the program ending. The
// result is then -1. `escaped` is empty otherwise.
std::int32_t ActivateCatching(host::SimHost& host, ActivateFunction activate, std::string& escaped);

// A case's name as a test name: letters and digits kept, the rest as '_'.
std::string TestNameOf(std::string text);

}  // namespace curvetally::testing
