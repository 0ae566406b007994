// A module file's headers against the file: whether it holds every byte
// that its headers name and the system's loader maps. The loader maps the
// file and reads the pages it needs later, so a file cut short would fail
// inside the loader (SIGBUS on Linux) instead of with a message.
#pragma once

#include <string>

#include "host/RegularFile.h"

namespace curvetally::host {

// ELF: the file header, the program headers and every loadable segment
// (p_offset + p_filesz). Empty when the file holds them, or when it is no
// little-endian ELF file (the loader then says what is wrong); else "the
// file is truncated: ...".
std::string ElfTruncation(const RegularFile& file);

// PE: the DOS and PE headers, the section table, SizeOfHeaders and every
// section's raw data. Empty when the file holds them, or when it is no PE
// file; else "the file is truncated: ...".
std::string PeTruncation(const RegularFile& file);

}  // namespace curvetally::host
