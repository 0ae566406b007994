// What one segment of a curve needs from the host: point positions and the
// Catmull-Rom tangents at the segment's two ends. Each fetches positions
// through the open mesh edit; false when the host has no record for a point.
#pragma once

#include <cstdint>

#include "curves/CurveRecord.h"
#include "measure/Vec3.h"

namespace curvetally {

bool PointPosition(PointId point, Vec3& position);

// Which two points a tangent is the difference of, and whether it is halved:
// interior tangents span both neighbours, end tangents the segment itself.
// Decided on n, the full point count, whatever the flags measure.
struct TangentRule {
  std::int32_t from;
  std::int32_t to;
  bool halved;
};

inline TangentRule StartTangentRule(std::int32_t n, std::int32_t j) {
  // Same with `j < n - 0` or `j <= n - 1`: every segment has j <= n - 2, so
  // each agrees with j < n - 1.
  if (j != 0 && j < n - 1) return {j - 1, j + 1, true};
  return {j, j + 1, false};
}

inline TangentRule EndTangentRule(std::int32_t n, std::int32_t j) {
  if (j < n - 2) return {j, j + 2, true};
  return {j, j + 1, false};
}

// The difference is rounded first, then halved.
inline Vec3 TangentFrom(const TangentRule& rule, const Vec3& from, const Vec3& to) {
  const Vec3 difference = to - from;
  return rule.halved ? difference * 0.5 : difference;
}

// Both need 2 <= n and 0 <= j <= n - 2, with n the curve's full point count.
bool StartTangent(const CurveRecord& curve, std::int32_t j, Vec3& tangent);
bool EndTangent(const CurveRecord& curve, std::int32_t j, Vec3& tangent);

}  // namespace curvetally
