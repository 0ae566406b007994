// One collected curve: what the host said of the polygon, with the curve's
// own copy of its point IDs.
#pragma once

#include <cstdint>

#include "module/HostIds.h"
#include "curves/PointIdList.h"

namespace curvetally {

struct CurveRecord {
  PolygonId polygonId{};
  PointIdList points;
  const char* surfaceName = nullptr;  // the host's text; never read or released
  std::uint32_t typeCode = 0;
  std::uint32_t flags = 0;  // as at collection
};

// Copies every field in record order; the points into a new array of the
// target's own. False when that array could not be allocated: the target
// then holds no points.
bool Assign(CurveRecord& target, const CurveRecord& source);

}  // namespace curvetally
