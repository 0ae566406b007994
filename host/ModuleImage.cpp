/*
 * Keeps a module's readable memory as sorted, disjoint ranges and answers whether a block or a
 * text lies inside them. Because touching ranges are joined, a block that crosses from one segment
 * into the next is still found within a single range.
 */
#include "host/ModuleImage.h"

#include <algorithm>
#include <cstring>

namespace curvetally::host {
namespace {

// The range holding `address`, or null.
const MemoryRange* RangeOf(const ModuleImage& image, std::uintptr_t address) {
  for (const MemoryRange& range : image.readable) {
    if (range.start <= address && address < range.end) return &range;
  }
  return nullptr;
}

}  // namespace

void AddReadable(ModuleImage& image, std::uintptr_t start, std::uintptr_t end) {
  if (start >= end) return;
  image.readable.push_back({start, end});
  std::sort(image.readable.begin(), image.readable.end(),
            [](const MemoryRange& a, const MemoryRange& b) { return a.start < b.start; });
  std::vector<MemoryRange> joined;
  for (const MemoryRange& range : image.readable) {
    // With the starts sorted, only the last joined range can meet the next: [0,4) and [4,8) become
    // [0,8). The max keeps the longer end when one range lies inside another.
    if (!joined.empty() && range.start <= joined.back().end) {
      joined.back().end = std::max(joined.back().end, range.end);
    } else {
      joined.push_back(range);
    }
  }
  image.readable = std::move(joined);
}

bool ImageHolds(const ModuleImage& image, const void* address, std::size_t n) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  const MemoryRange* range = RangeOf(image, at);
  // Comparing with the bytes left avoids address + n, which could overflow.
  return range != nullptr && n <= range->end - at;
}

bool ImageHoldsText(const ModuleImage& image, const char* text) {
  const auto at = reinterpret_cast<std::uintptr_t>(text);
  const MemoryRange* range = RangeOf(image, at);
  return range != nullptr && std::memchr(text, '\0', range->end - at) != nullptr;
}

}  // namespace curvetally::host
