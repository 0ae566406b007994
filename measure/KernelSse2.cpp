// Two segments at a time in SSE2 registers: the baseline every x86-64
// processor and the 32-bit Windows build have.
#if defined(__SSE2__)
#include "measure/LaneKernel.h"

namespace curvetally {

void MeasureBatchSse2(SegmentBatch& batch, const WeightTable& weights) { MeasureBatchLanes<Sse2Lanes>(batch, weights); }

}  // namespace curvetally
#endif
