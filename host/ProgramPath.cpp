/*
 * Asks the system for the running executable's own path and cuts it just after the last separator,
 * so that a file name can be appended directly. A failed or truncated lookup gives an empty
 * string.
 */
#include "host/ProgramPath.h"

#if defined(_WIN32)
#include <windows.h>

#include "host/Utf16.h"
#else
#include <unistd.h>
#endif

namespace curvetally::host {

std::string ProgramFolder() {
#if defined(_WIN32)
  // The wide name, so that any install folder works; a longer buffer until
  // the name fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 0x8000) return {};
    path.resize(path.size() * 2);
  }
  std::string file;
  if (!Utf8FromWide(path.c_str(), file)) return {};
  const std::size_t slash = file.find_last_of("\\/");
#else
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts a long path without an error, so a result that fills the buffer counts as
  // truncated.
  if (n <= 0 || n == static_cast<ssize_t>(sizeof path)) return {};
  const std::string file(path, static_cast<std::size_t>(n));
  const std::size_t slash = file.find_last_of('/');
#endif
  return slash == std::string::npos ? std::string{} : file.substr(0, slash + 1);
}

}  // namespace curvetally::host
