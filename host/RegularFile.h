// Opening a file the host reads, a scene or a module, when it is a regular
// file: a folder, a FIFO or pipe, a device (on Windows also the names NUL,
// CON, COM1, ... the system maps to its devices) is refused before a byte is
// read, so nothing waits on a writer or reads without end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace curvetally::host {

// An open regular file; closed with the record.
struct RegularFile {
  std::FILE* stream = nullptr;
  std::uint64_t size = 0;  // in bytes, when opened
  RegularFile() = default;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();
};

// Opens `path` for reading in binary. Empty on success; else why not, in the
// C library's words for the usual reasons ("No such file or directory"), or
// "not a regular file".
std::string OpenRegularFile(const std::string& path, RegularFile& file);

// Reads `n` bytes at `offset`; false when the file does not hold them all.
bool ReadAt(const RegularFile& file, std::uint64_t offset, void* out, std::size_t n);

}  // namespace curvetally::host
