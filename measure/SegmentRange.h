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

// For a curve of n >= 0 points with these polygon flags; under 2 points the
// same sums give an empty range (end <= first).
inline SegmentRange MeasuredSegments(std::int32_t n, std::uint32_t flags) {
  // Same with `std::int16_t` or `std::int8_t`: a comparison's 0 or 1 fits any
  // integer type and takes part in the sums as an int alike.
  const auto lastIsContinuity = static_cast<std::int32_t>((flags & kLastPointIsContinuity) != 0);
  // Same with `std::int16_t` or `std::int8_t`: see lastIsContinuity.
  const auto firstIsContinuity = static_cast<std::int32_t>((flags & kFirstPointIsContinuity) != 0);
  return {firstIsContinuity, n - lastIsContinuity - 1};
}

inline SegmentRange MeasuredSegments(const CurveRecord& curve) {
  return MeasuredSegments(curve.points.count, curve.flags);
}

}  // namespace curvetally
