#include "host/ModuleLoader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

#include "host/ModuleFileCheck.h"
#include "host/Printable.h"
#include "host/RegularFile.h"
#include "host/Utf16.h"

namespace curvetally::host {

#if defined(_WIN32)

namespace {

// The host loads the file named, as the POSIX loader does with "./": a full
// path, so no search order applies, and a final '.' for a name without an
// extension, so that none is appended. Empty when the name is not a path.
std::wstring FileToLoad(const std::string& path) {
  std::wstring wide;
  if (!WideFromUtf8(path, wide) || wide.empty()) return {};
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return {};
  full.resize(written);
  const std::size_t name = full.find_last_of(L"\\/");
  if (full.find(L'.', name == std::wstring::npos ? 0 : name + 1) == std::wstring::npos) full += L'.';
  return full;
}

// What the loader would not survive: anything but a regular file (a device
// name such as NUL, a pipe or a folder), or a file cut short of what its
// headers name. Empty when the loader may have it.
std::string RefusedFile(const std::string& path) {
  RegularFile file;
  const std::string why = OpenRegularFile(path, file);
  return why.empty() ? PeTruncation(file) : why;
}

// The system's loader on the file: its handle, or null with `why`.
void* OpenModuleFile(const std::string& path, std::string& why) {
  const std::wstring file = FileToLoad(path);
  if (file.empty()) {
    why = "the name is not a UTF-8 path";
    return nullptr;
  }
  // The module's own imports are looked for beside it first.
  HMODULE handle = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // The system's text names the file in its inserts (%1).
  if (handle == nullptr) why = SystemMessage(GetLastError(), Quoted(path));
  return handle;
}

void* FindSymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void CloseModuleFile(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

}  // namespace

bool ModuleImageAt(const void* address, ModuleImage& image) {
  image = {};
  HMODULE handle = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(address), &handle) == 0)
    return false;
  // The loader mapped the headers at the base and checked them; they give
  // the image's extent.
  const auto base = reinterpret_cast<const unsigned char*>(handle);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto start = reinterpret_cast<std::uintptr_t>(base);
  AddReadable(image, start, start + headers->OptionalHeader.SizeOfImage);
  return true;
}

bool ModuleResident(const std::string& path) {
  const std::wstring file = FileToLoad(path);
  HMODULE handle = nullptr;
  // Looks the file up without taking a reference to it.
  return !file.empty() && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, file.c_str(), &handle) != 0;
}

#else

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

// The system's loader on the file: its handle, or null with `why`.
void* OpenModuleFile(const std::string& path, std::string& why) {
  void* handle = dlopen(FileToOpen(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* said = dlerror();
    why = said != nullptr ? said : "unknown error";
    // glibc's text starts with the name, which the message gives already.
    if (const std::string opened = FileToOpen(path) + ": "; why.starts_with(opened)) why.erase(0, opened.size());
    why = Printable(why);
  }
  return handle;
}

void* FindSymbol(void* handle, const char* name) { return dlsym(handle, name); }

void CloseModuleFile(void* handle) { dlclose(handle); }

}  // namespace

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

#endif

bool LoadModule(const std::string& path, LoadedModule& module, std::string& error) {
  std::string why = RefusedFile(path);
  void* handle = why.empty() ? OpenModuleFile(path, why) : nullptr;
  if (handle == nullptr) {
    error = Named(path) + ": cannot load the module: " + why;
    return false;
  }
  const void* descriptor = FindSymbol(handle, kDescriptorSymbol);
  if (descriptor == nullptr) {
    CloseModuleFile(handle);
    error = Named(path) + ": the module exports no " + kDescriptorSymbol;
    return false;
  }
  module.handle = handle;
  module.descriptor = static_cast<const ModuleDescriptor*>(descriptor);
  return true;
}

void UnloadModule(LoadedModule& module) {
  if (module.handle != nullptr) CloseModuleFile(module.handle);
  module = {};
}

}  // namespace curvetally::host
