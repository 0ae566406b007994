// The polygon-scan callback that appends every selected curve to CurveQueue.
#pragma once

#include <cstdint>

#include "curves/MeasureFault.h"
#include "module/HostInterface.h"

namespace curvetally {

// More points than a curve can have: the host and the measurement share one
// 32-bit address space, and this many positions alone would fill it.
constexpr std::int32_t kMaxCurvePoints = 1 << 27;

extern "C" std::int32_t CT_HOSTCALL CollectCurve(void* userData, const PolygonInfo* polygon);

// The first fault since the last reset: none, outOfMemory or badPolygon. The
// measurement must not show a total that leaves curves out, so it reads this
// after the scan.
MeasureFault LastCollectFault();
void ResetCollectFault();

}  // namespace curvetally
