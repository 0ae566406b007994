#include "host/ModuleSession.h"

#include "host/Printable.h"

namespace curvetally::host {

ModuleSession::~ModuleSession() { CloseSession(*this); }

bool LoadSession(const std::string& path, ModuleSession& session, std::string& error) {
  CloseSession(session);
  if (!LoadModule(path, session.module, error)) return false;
  if (!FindCommand(*session.module.descriptor, kCommandClass, kCommandName, session.command, error)) {
    error = Named(path) + ": " + error;
    return false;
  }
  return true;
}

bool OpenSession(const std::string& path, ModuleSession& session, std::string& error) {
  if (!LoadSession(path, session, error)) {
    CloseSession(session);
    return false;
  }
  // A hook the descriptor leaves null is none to call; the end hook then
  // gets null, as the start hook's value.
  const StartupFunction startup = session.module.descriptor->startup;
  session.startValue = startup != nullptr ? startup() : nullptr;
  session.started = true;
  return true;
}

std::int32_t Activate(const ModuleSession& session, SimHost& host) { return host.Activate(session.command.activate); }

void CloseSession(ModuleSession& session) {
  if (session.started && session.module.descriptor->shutdown != nullptr)
    session.module.descriptor->shutdown(session.startValue);
  UnloadModule(session.module);
  session.command = {};
  session.startValue = nullptr;
  session.started = false;
}

}  // namespace curvetally::host
