#include "measure/Segment.h"

#include "context/HostContext.h"

namespace curvetally {
namespace {

// The end tangent is the plain difference; interior ones are halved.
bool Difference(PointId from, PointId to, Vec3& difference) {
  Vec3 a;
  Vec3 b;
  if (!PointPosition(from, a) || !PointPosition(to, b)) return false;
  difference = b - a;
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
  const PointId* ids = curve.points.ids;
  if (j != 0 && j < curve.points.count - 1) {
    if (!Difference(ids[j - 1], ids[j + 1], tangent)) return false;
    tangent = tangent * 0.5;
    return true;
  }
  return Difference(ids[j], ids[j + 1], tangent);
}

bool EndTangent(const CurveRecord& curve, std::int32_t j, Vec3& tangent) {
  const PointId* ids = curve.points.ids;
  if (j < curve.points.count - 2) {
    if (!Difference(ids[j], ids[j + 2], tangent)) return false;
    tangent = tangent * 0.5;
    return true;
  }
  return Difference(ids[j], ids[j + 1], tangent);
}

}  // namespace curvetally
