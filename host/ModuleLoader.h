// Loading a module file as the host does, and finding its command. The
// operating system's loader sits behind LoadModule and UnloadModule.
#pragma once

#include <string>

#include "module/HostInterface.h"

namespace curvetally::host {

struct LoadedModule {
  void* handle = nullptr;  // null for a module linked into this program
  const ModuleDescriptor* descriptor = nullptr;
};

// Loads the file and finds its exported descriptor. On failure `error` says
// why, naming the file.
bool LoadModule(const std::string& path, LoadedModule& module, std::string& error);
void UnloadModule(LoadedModule& module);

// Whether the loader still has the file mapped (false once it has left).
bool ModuleResident(const std::string& path);

struct CommandEntry {
  ActivateFunction activate = nullptr;
  int serverCount = 0;  // records before the all-zero one
};

// Checks the descriptor's codes and walks its server list to the all-zero
// record, finding the command `name` of class `className`.
bool FindCommand(const ModuleDescriptor& descriptor, const char* className, const char* name, CommandEntry& entry,
                 std::string& error);

// A 32-bit code as the host's messages spell it: 0x and eight hex digits.
std::string HexCode(std::uint32_t code);

}  // namespace curvetally::host
