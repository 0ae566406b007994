#include <windows.h>

#include "host/ModuleLoader.h"

namespace curvetally::host {
namespace {

std::string LastError() {
  char text[512];
  const DWORD code = GetLastError();
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                 sizeof text, nullptr);
  std::string why = n != 0 ? std::string(text, n) : "error " + std::to_string(code);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
  return why;
}

}  // namespace

bool LoadModule(const std::string& path, LoadedModule& module, std::string& error) {
  HMODULE handle = LoadLibraryA(path.c_str());
  if (handle == nullptr) {
    error = path + ": cannot load the module: " + LastError();
    return false;
  }
  FARPROC descriptor = GetProcAddress(handle, kDescriptorSymbol);
  if (descriptor == nullptr) {
    FreeLibrary(handle);
    error = path + ": the module exports no " + kDescriptorSymbol;
    return false;
  }
  module.handle = handle;
  module.descriptor = reinterpret_cast<const ModuleDescriptor*>(descriptor);
  return true;
}

void UnloadModule(LoadedModule& module) {
  if (module.handle != nullptr) FreeLibrary(static_cast<HMODULE>(module.handle));
  module = {};
}

bool ModuleResident(const std::string& path) {
  HMODULE handle = nullptr;
  // Looks the file up without taking a reference to it.
  return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &handle) != 0;
}

}  // namespace curvetally::host
