// The process-wide queue of collected curves. It lives from module load to
// unload; its records outlive each activation until the next overwrites them.
#pragma once

#include "curves/CurveRecord.h"
#include "curves/RingQueue.h"

namespace curvetally {

constexpr std::int32_t kCurveQueueInitialCapacity = 15;

extern RingQueue<CurveRecord> CurveQueue;

}  // namespace curvetally
