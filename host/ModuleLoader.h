// Loading a module file as the host does; the operating system's loader
// sits behind it. Finding the command in it: host/FindCommand.h.
#pragma once

#include <string>

#include "host/ModuleImage.h"
#include "module/HostInterface.h"

namespace curvetally::host {

struct LoadedModule {
  void* handle = nullptr;  // null for a module linked into this program
  const ModuleDescriptor* descriptor = nullptr;
};

// Loads the file and finds its exported descriptor. Only a regular file that
// holds every byte its headers name goes to the system's loader. On failure
// `error` says why, naming the file.
bool LoadModule(const std::string& path, LoadedModule& module, std::string& error);
void UnloadModule(LoadedModule& module);

// The image of the loaded module (or program) whose memory holds `address`:
// its readable segments on Linux, SizeOfImage from its base on Windows.
// False when no loaded module holds it.
bool ModuleImageAt(const void* address, ModuleImage& image);

// Whether the loader still has the file mapped (false once it has left).
bool ModuleResident(const std::string& path);

}  // namespace curvetally::host
