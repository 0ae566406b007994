// The measurement the command ships. Same total as the reference, bit for
// bit, with far less work: each point is fetched from the host once per
// curve, the weights are formed once, and segments are measured several at
// a time in vector lanes (of consecutive curves too, so short curves fill
// them). Sums are then added in the reference's order.
#pragma once

#include "curves/CurveRecord.h"
#include "curves/RingQueue.h"
#include "measure/Kernels.h"
#include "measure/Measurement.h"

namespace curvetally {

MeasureResult MeasureCurvesFast(const RingQueue<CurveRecord>& curves, BatchKernel kernel);

}  // namespace curvetally
