/*
 * Brings a module file to a callable command and runs that command behind a catch for whatever it
 * throws. Loading and activation share only the function pointer, which is valid while the module
 * stays loaded.
 */
#include "tests/support/ModuleFile.h"

#include <cctype>
#include <exception>
#include <new>

#include "host/FindCommand.h"

namespace curvetally::testing {

LoadedCommand LoadCommand(const std::string& path) {
  LoadedCommand loaded;
  host::CommandEntry command;
  // If only the command's search fails, the module is still loaded and the caller must unload it.
  if (host::LoadModule(path, loaded.module, loaded.error) &&
      host::FindCommand(*loaded.module.descriptor, kCommandClass, kCommandName, command, loaded.error))
    loaded.activate = command.activate;
  return loaded;
}

std::int32_t ActivateCatching(host::SimHost& host, ActivateFunction activate, std::string& escaped) {
  escaped.clear();
  try {
    return host.Activate(activate);
  } catch (const std::bad_alloc& e) {
    escaped = std::string("std::bad_alloc: ") + e.what();
  } catch (const std::exception& e) {
    escaped = std::string("std::exception: ") + e.what();
  } catch (...) {
    escaped = "an exception of unknown type";
  }
  return -1;
}

std::string TestNameOf(std::string text) {
  for (char& ch : text) {
    // isalnum is undefined for negative values, which a plain char can hold.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return text;
}

}  // namespace curvetally::testing
