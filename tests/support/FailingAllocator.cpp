#include "tests/support/FailingAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace curvetally::testing {
namespace {

// Each block carries a header telling how it was allocated, so any delete
// form releases it correctly and nothrow blocks can be counted.
constexpr std::uint32_t kNothrowBlock = 0x4E4F5448u;
constexpr std::uint32_t kOtherBlock = 0x4F544852u;
constexpr std::size_t kHeader = 64;  // keeps every alignment up to 64

struct Header {
  std::uint32_t kind;
};

AllocationFailure failure;
bool armed = false;
std::int64_t allocations = 0;
std::int64_t liveNothrow = 0;

void* Allocate(std::size_t size, bool nothrowForm) {
  if (nothrowForm) {
    ++allocations;
    if (armed && failure.failAt != 0 &&
        (allocations == failure.failAt || (failure.failLater && allocations > failure.failAt)))
      return nullptr;
  }
  auto* raw = static_cast<unsigned char*>(std::aligned_alloc(kHeader, (size + 2 * kHeader - 1) / kHeader * kHeader));
  if (raw == nullptr) return nullptr;
  Header header{nothrowForm ? kNothrowBlock : kOtherBlock};
  std::memcpy(raw, &header, sizeof header);
  if (nothrowForm) ++liveNothrow;
  return raw + kHeader;
}

void Release(void* p) {
  if (p == nullptr) return;
  unsigned char* raw = static_cast<unsigned char*>(p) - kHeader;
  Header header;
  std::memcpy(&header, raw, sizeof header);
  if (header.kind == kNothrowBlock) --liveNothrow;
  std::free(raw);
}

}  // namespace

void ArmAllocationFailure(AllocationFailure f) {
  failure = f;
  allocations = 0;
  armed = true;
}

void DisarmAllocationFailure() { armed = false; }
std::int64_t NothrowAllocations() { return allocations; }
std::int64_t LiveNothrowBlocks() { return liveNothrow; }

}  // namespace curvetally::testing

using curvetally::testing::Allocate;
using curvetally::testing::Release;

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, true); }
void* operator new(std::size_t size, std::align_val_t, const std::nothrow_t&) noexcept { return Allocate(size, true); }
void* operator new[](std::size_t size) {
  void* p = Allocate(size, false);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new(std::size_t size, std::align_val_t) {
  void* p = Allocate(size, false);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete[](void* p) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
