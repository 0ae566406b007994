#include "curves/CurveQueue.h"

namespace curvetally {

// The module's only static object: built when the module is loaded, torn
// down (with every slot's point IDs) when it is unloaded.
RingQueue<CurveRecord> CurveQueue(kCurveQueueInitialCapacity);

}  // namespace curvetally
