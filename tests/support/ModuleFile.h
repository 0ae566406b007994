// The real module file, loaded as the host loads it and its command found,
// for the tests that run the file itself.
#pragma once

#include <string>

#include "host/ModuleLoader.h"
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

// A case's name as a test name: letters and digits kept, the rest as '_'.
std::string TestNameOf(std::string text);

}  // namespace curvetally::testing
