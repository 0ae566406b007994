// Point IDs written as plain numbers, for tests that hand the module records
// of their own and read back what a list holds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "module/HostIds.h"

namespace curvetally::testing {

inline std::vector<PointId> PointIds(std::initializer_list<std::uintptr_t> numbers) {
  std::vector<PointId> ids;
  for (const std::uintptr_t n : numbers) ids.push_back(PointId{n});
  return ids;
}

inline std::vector<std::uintptr_t> NumbersOf(const PointId* ids, std::int32_t count) {
  std::vector<std::uintptr_t> numbers;
  for (std::int32_t i = 0; i < count; ++i) numbers.push_back(static_cast<std::uintptr_t>(ids[i]));
  return numbers;
}

}  // namespace curvetally::testing
