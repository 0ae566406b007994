/*
 * Copies one curve record into another, carrying over the remaining fields even when the point
 * copy fails.
 */
#include "curves/CurveRecord.h"

namespace curvetally {

bool Assign(CurveRecord& target, const CurveRecord& source) {
  target.polygonId = source.polygonId;
  const bool copied = Assign(target.points, source.points);
  target.surfaceName = source.surfaceName;
  target.typeCode = source.typeCode;
  target.flags = source.flags;
  return copied;
}

}  // namespace curvetally
