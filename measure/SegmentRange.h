// Which segments of a curve are measured: a continuity point at either end
// shapes a tangent but starts or ends no segment.
#pragma once

#include <cstdint>

#include "curves/CurveRecord.h"
#include "module/HostInterface.h"

namespace curvetally {

struct SegmentRange {
  std::int32_t first;
  std::int32_t end;  // segments first <= j < end
};

inline SegmentRange MeasuredSegments(const CurveRecord& curve) {
  const std::int32_t n = curve.points.count;
  if (n < 2) return {0, 0};
  const auto lastIsContinuity = static_cast<std::int32_t>((curve.flags & kLastPointIsContinuity) != 0);
  const auto firstIsContinuity = static_cast<std::int32_t>((curve.flags & kFirstPointIsContinuity) != 0);
  return {firstIsContinuity, n - lastIsContinuity - 1};
}

}  // namespace curvetally
