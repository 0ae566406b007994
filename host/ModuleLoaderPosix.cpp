#include <dlfcn.h>

#include <cstring>
#include <fstream>

#include "host/ModuleLoader.h"

namespace curvetally::host {
namespace {

// dlopen searches for a name without a slash; the host loads the file named.
std::string FileToOpen(const std::string& path) { return path.find('/') == std::string::npos ? "./" + path : path; }

}  // namespace

bool LoadModule(const std::string& path, LoadedModule& module, std::string& error) {
  void* handle = dlopen(FileToOpen(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    error = path + ": cannot load the module: " + (why != nullptr ? why : "unknown error");
    return false;
  }
  void* descriptor = dlsym(handle, kDescriptorSymbol);
  if (descriptor == nullptr) {
    dlclose(handle);
    error = path + ": the module exports no " + kDescriptorSymbol;
    return false;
  }
  module.handle = handle;
  module.descriptor = static_cast<const ModuleDescriptor*>(descriptor);
  return true;
}

void UnloadModule(LoadedModule& module) {
  if (module.handle != nullptr) dlclose(module.handle);
  module = {};
}

bool ModuleResident(const std::string& path) {
  void* handle = dlopen(FileToOpen(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

}  // namespace curvetally::host
