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

// For a curve of n points with these polygon flags.
inline SegmentRange MeasuredSegments(std::int32_t n, std::uint32_t flags) {
  if (n < 2) return {0, 0};
  const auto lastIsContinuity = static_cast<std::int32_t>((flags & kLastPointIsContinuity) != 0);
  const auto firstIsContinuity = static_cast<std::int32_t>((flags & kFirstPointIsContinuity) != 0);
  return {firstIsContinuity, n - lastIsContinuity - 1};
}

inline SegmentRange MeasuredSegments(const CurveRecord& curve) {
  return MeasuredSegments(curve.points.count, curve.flags);
}

}  // namespace curvetally
