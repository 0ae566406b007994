#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "host/ModuleFileCheck.h"
#include "host/ModuleLoader.h"
#include "host/Printable.h"
#include "host/RegularFile.h"

namespace curvetally::host {
namespace {

// dlopen searches for a name without a slash; the host loads the file named.
std::string FileToOpen(const std::string& path) { return path.find('/') == std::string::npos ? "./" + path : path; }

// What the loader would not survive: anything but a regular file (a FIFO
// would block it), or a file cut short of what its headers name. Empty when
// the loader may have it.
std::string RefusedFile(const std::string& path) {
  RegularFile file;
  const std::string why = OpenRegularFile(FileToOpen(path), file);
  return why.empty() ? ElfTruncation(file) : why;
}

struct ImageSearch {
  std::uintptr_t address;
  ModuleImage* image;
  bool found = false;
};

// For each loaded object: when one of its loadable segments holds the
// address, its readable segments are the image.
int SearchObject(dl_phdr_info* info, std::size_t, void* data) {
  auto& search = *static_cast<ImageSearch*>(data);
  const auto within = [&](const ElfW(Phdr) & segment) {
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    return segment.p_type == PT_LOAD && start <= search.address && search.address - start < segment.p_memsz;
  };
  bool holds = false;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) holds = holds || within(info->dlpi_phdr[i]);
  if (!holds) return 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_R) == 0) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    AddReadable(*search.image, start, start + segment.p_memsz);
  }
  search.found = true;
  return 1;
}

}  // namespace

bool LoadModule(const std::string& path, LoadedModule& module, std::string& error) {
  if (const std::string why = RefusedFile(path); !why.empty()) {
    error = Named(path) + ": cannot load the module: " + why;
    return false;
  }
  void* handle = dlopen(FileToOpen(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* said = dlerror();
    std::string why = said != nullptr ? said : "unknown error";
    // glibc's text starts with the name, which the message gives already.
    if (const std::string opened = FileToOpen(path) + ": "; why.starts_with(opened)) why.erase(0, opened.size());
    error = Named(path) + ": cannot load the module: " + Printable(why);
    return false;
  }
  void* descriptor = dlsym(handle, kDescriptorSymbol);
  if (descriptor == nullptr) {
    dlclose(handle);
    error = Named(path) + ": the module exports no " + kDescriptorSymbol;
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

bool ModuleImageAt(const void* address, ModuleImage& image) {
  image = {};
  ImageSearch search{reinterpret_cast<std::uintptr_t>(address), &image};
  dl_iterate_phdr(SearchObject, &search);
  return search.found;
}

bool ModuleResident(const std::string& path) {
  void* handle = dlopen(FileToOpen(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

}  // namespace curvetally::host
