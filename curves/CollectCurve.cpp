/*
 * Filters the host's polygons down to selected curves, checks each count and array, and queues a
 * copy. The callback returns 0 even on a fault, so failures show only through LastCollectFault,
 * which keeps its value until reset.
 */
#include "curves/CollectCurve.h"

#include "curves/CurveQueue.h"

namespace curvetally {
namespace {

MeasureFault collectFault = MeasureFault::none;

// Later faults don't replace the first: badPolygon followed by outOfMemory stays badPolygon.
void NoteFault(MeasureFault fault) {
  if (collectFault == MeasureFault::none) collectFault = fault;
}

}  // namespace

MeasureFault LastCollectFault() { return collectFault; }
void ResetCollectFault() { collectFault = MeasureFault::none; }

extern "C" std::int32_t CT_HOSTCALL CollectCurve(void* /*userData*/, const PolygonInfo* polygon) {
  if (polygon->typeCode != kCurveTypeCode) return 0;
  if ((polygon->flags & kPolygonSelected) == 0) return 0;
  const std::int32_t n = polygon->pointCount;
  if (n < 0 || n > kMaxCurvePoints || (n > 0 && polygon->points == nullptr)) {
    NoteFault(MeasureFault::badPolygon);
    return 0;
  }
  CurveRecord curve;
  curve.polygonId = polygon->polygonId;
  // A curve with no points skips the copy and is still queued, with an empty list.
  if (n != 0 && !CopyPointIds(curve.points, polygon->points, n)) {
    NoteFault(MeasureFault::outOfMemory);
    return 0;
  }
  curve.surfaceName = polygon->surfaceName;
  curve.typeCode = kCurveTypeCode;
  curve.flags = polygon->flags;
  if (!CurveQueue.Append(curve)) NoteFault(MeasureFault::outOfMemory);
  return 0;
}

}  // namespace curvetally
