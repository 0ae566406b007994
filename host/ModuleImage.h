// Where a loaded module lies in memory: the address ranges its loader mapped
// readable for it. The host reads the module's descriptor, server list and
// names only inside them, so a broken list gives an error, not a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace curvetally::host {

struct MemoryRange {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;  // one past the last byte
};

struct ModuleImage {
  std::vector<MemoryRange> readable;  // sorted, none touching another
};

// Adds [start, end) to the image, joining ranges that touch or overlap.
void AddReadable(ModuleImage& image, std::uintptr_t start, std::uintptr_t end);

// Whether the image holds all `n` bytes at `address`.
bool ImageHolds(const ModuleImage& image, const void* address, std::size_t n);

// Whether the image holds the text at `text` up to and with its NUL.
bool ImageHoldsText(const ModuleImage& image, const char* text);

}  // namespace curvetally::host
