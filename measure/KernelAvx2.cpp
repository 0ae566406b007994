// Four segments at a time in AVX registers. Built with -mavx2 only (never
// -mfma), and called only when the processor reports AVX2.
#if defined(__AVX2__)
#include "measure/LaneKernel.h"

namespace curvetally {

void MeasureBatchAvx2(SegmentBatch& batch, const WeightTable& weights) { MeasureBatchLanes<Avx2Lanes>(batch, weights); }

}  // namespace curvetally
#endif
