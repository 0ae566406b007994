// The point IDs of one curve, in curve order, in an array the list owns.
#pragma once

#include <cstdint>

#include "module/HostIds.h"

namespace curvetally {

struct PointIdList {
  PointId* ids = nullptr;  // null while the list has never been given an array
  std::int32_t count = 0;

  PointIdList() = default;
  PointIdList(const PointIdList&) = delete;
  PointIdList& operator=(const PointIdList&) = delete;
  ~PointIdList() { delete[] ids; }
};

// Makes `target` an independent copy of `source`, in a new array (none for
// an empty list).
// False when the array could not be allocated; `target` is then empty.
bool Assign(PointIdList& target, const PointIdList& source);

// Replaces the list's IDs with a copy of `count` IDs read from `source`;
// count >= 0 (the one count from the host is checked by CollectCurve, the
// others are a list's own).
// False when the array could not be allocated; the list is then empty.
bool CopyPointIds(PointIdList& target, const PointId* source, std::int32_t count);

}  // namespace curvetally
