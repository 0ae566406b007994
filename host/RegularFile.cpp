#include "host/RegularFile.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string_view>

#include "host/Utf16.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace curvetally::host {

RegularFile::~RegularFile() {
  if (stream != nullptr) std::fclose(stream);
}

#if defined(_WIN32)
namespace {

// The system's reason, in the words the C library uses for the usual ones.
std::string OpenFailure(DWORD code) {
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME)
    return std::strerror(ENOENT);
  if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) return std::strerror(EACCES);
  return SystemMessage(code);
}

}  // namespace

// Opens the file, then asks the system what it opened: only a file on a disk
// is read. A name such as NUL, CON or COM1 (with an extension or a folder in
// front too) opens a device, and a pipe or a folder opens as what it is.
std::string OpenRegularFile(const std::string& path, RegularFile& file) {
  std::wstring wide;
  if (!WideFromUtf8(path, wide) || wide.empty()) return "the name is not UTF-8";
  // Backup semantics let a folder open, so that it is refused as one.
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // A device the system would not open (CON with no console, LPT1 with no
    // port) is still no file: its full path is \\.\NAME.
    wchar_t full[16];
    const DWORD n = GetFullPathNameW(wide.c_str(), 16, full, nullptr);
    if (n > 4 && n < 16 && std::wstring_view(full, 4) == L"\\\\.\\") return "not a regular file";
    return OpenFailure(code);
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) != 0 &&
                       (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  const int descriptor = regular ? _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY) : -1;
  if (descriptor == -1) {
    CloseHandle(handle);
    return regular ? std::strerror(errno) : "not a regular file";
  }
  file.stream = _fdopen(descriptor, "rb");
  if (file.stream == nullptr) {
    _close(descriptor);
    return std::strerror(errno);
  }
  file.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return {};
}

bool ReadAt(const RegularFile& file, std::uint64_t offset, void* out, std::size_t n) {
  return offset <= file.size && n <= file.size - offset &&
         _fseeki64(file.stream, static_cast<__int64>(offset), SEEK_SET) == 0 && std::fread(out, 1, n, file.stream) == n;
}
#else
// Opens the file without waiting (a FIFO with no writer would block), then
// asks the system what it opened: only a regular file is read.
std::string OpenRegularFile(const std::string& path, RegularFile& file) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor == -1) return std::strerror(errno);
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return "not a regular file";
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  file.stream = fdopen(descriptor, "rb");
  if (file.stream == nullptr) {
    const int code = errno;
    close(descriptor);
    return std::strerror(code);
  }
  file.size = static_cast<std::uint64_t>(info.st_size);
  return {};
}

bool ReadAt(const RegularFile& file, std::uint64_t offset, void* out, std::size_t n) {
  return offset <= file.size && n <= file.size - offset &&
         fseeko(file.stream, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(out, 1, n, file.stream) == n;
}
#endif

}  // namespace curvetally::host
