/*
 * Refilling a list frees its old array before allocating the new one, so a failed allocation loses
 * the old IDs.
 */
#include "curves/PointIdList.h"

#include <new>

namespace curvetally {

bool CopyPointIds(PointIdList& target, const PointId* source, std::int32_t count) {
  delete[] target.ids;
  target.ids = nullptr;
  target.count = 0;
  if (count == 0) return true;  // an empty list needs no array
  PointId* fresh = new (std::nothrow) PointId[static_cast<std::uint32_t>(count)];
  if (fresh == nullptr) return false;
  for (std::int32_t i = 0; i < count; ++i) fresh[i] = source[i];
  target.ids = fresh;
  target.count = count;
  return true;
}

bool Assign(PointIdList& target, const PointIdList& source) {
  // CopyPointIds deletes the target's array first, so copying a list onto itself would read freed
  // memory.
  if (&target == &source) return true;
  return CopyPointIds(target, source.ids, source.count);
}

}  // namespace curvetally
