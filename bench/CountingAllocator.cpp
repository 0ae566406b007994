#include "bench/CountingAllocator.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace curvetally::bench {
namespace {

AllocationCounts counts{};

void* Allocate(std::size_t size, bool counted, std::size_t alignment = 0) {
  void* p = alignment == 0 ? std::malloc(size == 0 ? 1 : size)
                           : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (p == nullptr) return nullptr;
  if (counted) ++counts.allocations;
  counts.liveBytes += static_cast<std::int64_t>(malloc_usable_size(p));
  if (counts.liveBytes > counts.peakBytes) counts.peakBytes = counts.liveBytes;
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  counts.liveBytes -= static_cast<std::int64_t>(malloc_usable_size(p));
  std::free(p);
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
