// What one segment of a curve needs from the host: point positions and the
// Catmull-Rom tangents at the segment's two ends. Each fetches positions
// through the open mesh edit; false when the host has no record for a point.
#pragma once

#include <cstdint>

#include "curves/CurveRecord.h"
#include "measure/Vec3.h"

namespace curvetally {

bool PointPosition(PointId point, Vec3& position);

// Both need 2 <= n and 0 <= j <= n - 2, with n the curve's full point count.
bool StartTangent(const CurveRecord& curve, std::int32_t j, Vec3& tangent);
bool EndTangent(const CurveRecord& curve, std::int32_t j, Vec3& tangent);

}  // namespace curvetally
