#include "tests/support/ReplacedNew.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace curvetally::testing {
namespace {

// Each block carries, just before the aligned address handed out, its size,
// the form that allocated it and the address malloc gave, so every
// platform's malloc serves and any delete form releases it. Two words, so
// the benchmark's many small blocks cost what they cost with the size alone.
struct BlockHeader {
  void* raw;
  std::size_t size : sizeof(std::size_t) * 8 - 1;
  std::size_t nothrowForm : 1;
};
static_assert(sizeof(BlockHeader) == 2 * sizeof(void*));

void* Allocate(std::size_t size, bool nothrowForm, std::size_t alignment = 16) {
  if (!AllocationAllowed(size, nothrowForm)) return nullptr;
  if (alignment < 16) alignment = 16;
  char* const raw = static_cast<char*>(std::malloc(size + sizeof(BlockHeader) + alignment));
  if (raw == nullptr) return nullptr;
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(raw) + sizeof(BlockHeader) + alignment - 1) &
                               ~static_cast<std::uintptr_t>(alignment - 1);
  void* const p = reinterpret_cast<void*>(start);
  static_cast<BlockHeader*>(p)[-1] = {raw, size, nothrowForm ? 1u : 0u};
  BlockAllocated(size, nothrowForm);
  return p;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment = 16) {
  void* const p = Allocate(size, false, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  const BlockHeader header = static_cast<BlockHeader*>(p)[-1];
  BlockReleased(header.size, header.nothrowForm);
  std::free(header.raw);
}

}  // namespace
}  // namespace curvetally::testing

using curvetally::testing::Allocate;
using curvetally::testing::AllocateOrThrow;
using curvetally::testing::Release;

// Every array form goes through the same pair, so any delete[] matches.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, true); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

// The over-aligned forms, for the module's batch of segments.
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, true, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
