#include "tests/support/ModuleFile.h"

#include <cctype>

#include "host/FindCommand.h"

namespace curvetally::testing {

LoadedCommand LoadCommand(const std::string& path) {
  LoadedCommand loaded;
  host::CommandEntry command;
  if (host::LoadModule(path, loaded.module, loaded.error) &&
      host::FindCommand(*loaded.module.descriptor, kCommandClass, kCommandName, command, loaded.error))
    loaded.activate = command.activate;
  return loaded;
}

std::string TestNameOf(std::string text) {
  for (char& ch : text) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return text;
}

}  // namespace curvetally::testing
