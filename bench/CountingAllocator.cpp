#include "bench/CountingAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace curvetally::bench {
namespace {

AllocationCounts counts{};

// Each block carries its size and the address malloc gave, just before the
// aligned address handed out, so every platform's malloc serves.
struct BlockHeader {
  void* raw;
  std::size_t size;
};

void* Allocate(std::size_t size, bool counted, std::size_t alignment = 16) {
  if (alignment < 16) alignment = 16;
  char* const raw = static_cast<char*>(std::malloc(size + sizeof(BlockHeader) + alignment));
  if (raw == nullptr) return nullptr;
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(raw) + sizeof(BlockHeader) + alignment - 1) &
                               ~static_cast<std::uintptr_t>(alignment - 1);
  void* const p = reinterpret_cast<void*>(start);
  static_cast<BlockHeader*>(p)[-1] = {raw, size};
  if (counted) ++counts.allocations;
  counts.liveBytes += static_cast<std::int64_t>(size);
  if (counts.liveBytes > counts.peakBytes) counts.peakBytes = counts.liveBytes;
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  const BlockHeader header = static_cast<BlockHeader*>(p)[-1];
  counts.liveBytes -= static_cast<std::int64_t>(header.size);
  std::free(header.raw);
}

}  // namespace

AllocationCounts CurrentAllocations() { return counts; }

void ResetAllocationCounts() {
  counts.allocations = 0;
  counts.peakBytes = counts.liveBytes;
}

}  // namespace curvetally::bench

// Every array form goes through the same pair, so any delete[] matches.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return curvetally::bench::Allocate(size, true);
}
void* operator new[](std::size_t size) {
  void* p = curvetally::bench::Allocate(size, false);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete[](void* p) noexcept { curvetally::bench::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { curvetally::bench::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { curvetally::bench::Release(p); }

// The over-aligned forms, for the module's batch of segments.
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return curvetally::bench::Allocate(size, true, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  void* p = curvetally::bench::Allocate(size, false, static_cast<std::size_t>(alignment));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete(void* p, std::align_val_t) noexcept { curvetally::bench::Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { curvetally::bench::Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { curvetally::bench::Release(p); }
