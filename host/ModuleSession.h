// One module as the host keeps it, from its load to its unload: the file
// loaded, the command found in its descriptor, the start hook called once;
// then the activations; at the end the end hook, handed what the start hook
// returned, and the unload. The host's program, the tests' module-file route
// and the benchmark all load the module through it.
#pragma once

#include <cstdint>
#include <string>

#include "host/FindCommand.h"
#include "host/ModuleLoader.h"
#include "host/SimHost.h"

namespace curvetally::host {

struct ModuleSession {
  LoadedModule module;
  CommandEntry command;        // the command found, and how far the descriptor was read
  void* startValue = nullptr;  // what the start hook returned, for the end hook
  bool started = false;        // the session was opened: the end hook is owed

  ModuleSession() = default;
  ModuleSession(const ModuleSession&) = delete;
  ModuleSession& operator=(const ModuleSession&) = delete;
  // Closes the session (CloseSession), however the caller leaves it.
  ~ModuleSession();
};

// Loads the file and reads its descriptor for the command, calling nothing
// of the module: what --describe prints. False with `error`, naming the
// file, when the file does not load or holds no command; `session.command`
// then says how far the descriptor was read, and a module that loaded stays
// loaded until the session is closed.
bool LoadSession(const std::string& path, ModuleSession& session, std::string& error);

// LoadSession, then the module's start hook, once: the session is ready for
// activations. On failure nothing is left loaded.
bool OpenSession(const std::string& path, ModuleSession& session, std::string& error);

// One activation of the session's command on `host`.
std::int32_t Activate(const ModuleSession& session, SimHost& host);

// For an opened session the end hook, handed what the start hook returned;
// then the unload. The session is empty after it: closing it again, or
// letting it go, does nothing more.
void CloseSession(ModuleSession& session);

}  // namespace curvetally::host
