/*
 * Fetches point positions from the host and forms a segment's end tangents from them, passing a
 * failed lookup up as false.
 */
#include "measure/Segment.h"

#include "context/HostContext.h"

namespace curvetally {
namespace {

bool Tangent(const CurveRecord& curve, const TangentRule& rule, Vec3& tangent) {
  Vec3 from;
  Vec3 to;
  // Either lookup failing leaves the caller's tangent unwritten.
  if (!PointPosition(curve.points.ids[rule.from], from) || !PointPosition(curve.points.ids[rule.to], to)) return false;
  tangent = TangentFrom(rule, from, to);
  return true;
}

}  // namespace

bool PointPosition(PointId point, Vec3& position) {
  const PointInfo* info = GetPointInfo(point);
  if (info == nullptr) return false;
  position = {info->position[0], info->position[1], info->position[2]};
  return true;
}

bool StartTangent(const CurveRecord& curve, std::int32_t j, Vec3& tangent) {
  // With 4 points, j = 1 takes half of point 2 minus point 0, while j = 0 takes point 1 minus
  // point 0 whole.
  return Tangent(curve, StartTangentRule(curve.points.count, j), tangent);
}

bool EndTangent(const CurveRecord& curve, std::int32_t j, Vec3& tangent) {
  return Tangent(curve, EndTangentRule(curve.points.count, j), tangent);
}

}  // namespace curvetally
