#include "host/ProgramPath.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace curvetally::host {

std::string ProgramFolder() {
  char path[4096];
#if defined(_WIN32)
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n == sizeof path) return {};
  const std::string file(path, n);
  const std::size_t slash = file.find_last_of("\\/");
#else
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || n == static_cast<ssize_t>(sizeof path)) return {};
  const std::string file(path, static_cast<std::size_t>(n));
  const std::size_t slash = file.find_last_of('/');
#endif
  return slash == std::string::npos ? std::string{} : file.substr(0, slash + 1);
}

}  // namespace curvetally::host
