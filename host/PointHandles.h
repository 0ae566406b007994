// Opaque handles the simulated host hands out for its points and polygons:
// neither scene numbers nor array indexes, and checkable when handed back.
#pragma once

#include <cstdint>
#include <optional>

#include "module/HostInterface.h"

namespace curvetally::host {

// Index i maps to the handle of value (i + 1) * K mod 2^32 for an odd K, so
// the map is a bijection on 32-bit words and no valid handle is zero.
template <typename Handle, std::uint32_t K>
struct HandleCodec {
  static constexpr std::uint32_t Inverse() {
    std::uint32_t x = K;  // Newton's iteration doubles the correct low bits
    for (int i = 0; i < 5; ++i) x *= 2u - K * x;
    return x;
  }
  static_assert((K & 1u) == 1u && K * Inverse() == 1u);

  static Handle Encode(std::uint32_t index) { return Handle{static_cast<std::uint32_t>((index + 1u) * K)}; }
  static std::optional<std::uint32_t> Decode(Handle handle, std::size_t count) {
    const auto word = static_cast<std::uintptr_t>(handle);
    if (word > UINT32_MAX) return std::nullopt;
    const std::uint32_t index = static_cast<std::uint32_t>(word) * Inverse() - 1u;
    if (index >= count) return std::nullopt;
    return index;
  }
};

using PointHandles = HandleCodec<PointId, 0x9E3779B1u>;
using PolygonHandles = HandleCodec<PolygonId, 0x85EBCA77u>;

}  // namespace curvetally::host
