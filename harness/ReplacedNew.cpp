#include "harness/ReplacedNew.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace curvetally::harness {
namespace {

// Each block carries, just before the aligned address handed out, its size,
// whether the program counts it and the address malloc gave, so every
// platform's malloc serves and any delete form releases it. Two words, so
// the benchmark's many small blocks cost what they cost with the size alone.
struct BlockHeader {
  void* raw;
  std::size_t size : sizeof(std::size_t) * 8 - 1;
  std::size_t counted : 1;
};
static_assert(sizeof(BlockHeader) == 2 * sizeof(void*));

constexpr std::size_t kDefaultAlignment = 16;

void* Allocate(const BlockRequest& request, std::size_t alignment) {
  if (!AllocationAllowed(request)) return nullptr;
  if (alignment < kDefaultAlignment) alignment = kDefaultAlignment;
  char* const raw = static_cast<char*>(std::malloc(request.size + sizeof(BlockHeader) + alignment));
  if (raw == nullptr) return nullptr;
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(raw) + sizeof(BlockHeader) + alignment - 1) &
                               ~static_cast<std::uintptr_t>(alignment - 1);
  void* const p = reinterpret_cast<void*>(start);
  static_cast<BlockHeader*>(p)[-1] = {raw, request.size, BlockAllocated(request) ? 1u : 0u};
  return p;
}

void* AllocateOrThrow(const BlockRequest& request, std::size_t alignment) {
  void* const p = Allocate(request, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  const BlockHeader header = static_cast<BlockHeader*>(p)[-1];
  BlockReleased(header.size, header.counted != 0);
  std::free(header.raw);
}

}  // namespace
}  // namespace curvetally::harness

using curvetally::harness::Allocate;
using curvetally::harness::AllocateOrThrow;
using curvetally::harness::BlockRequest;
using curvetally::harness::Release;

// The caller is read here, in the operator itself, so that it is the code
// that asked for the block. Every form goes through one pair, so any delete
// form matches any new form.
#define CT_CALLER __builtin_return_address(0)

void* operator new(std::size_t size) { return AllocateOrThrow({size, false, false, false, CT_CALLER}, 0); }
void* operator new[](std::size_t size) { return AllocateOrThrow({size, false, true, false, CT_CALLER}, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate({size, true, false, false, CT_CALLER}, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate({size, true, true, false, CT_CALLER}, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow({size, false, false, true, CT_CALLER}, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow({size, false, true, true, CT_CALLER}, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate({size, true, false, true, CT_CALLER}, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate({size, true, true, true, CT_CALLER}, static_cast<std::size_t>(alignment));
}

void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
