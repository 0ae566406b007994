// Eight segments at a time in AVX-512 registers. Built with -mavx512f, and
// called only when the processor reports AVX-512F.
#if defined(__AVX512F__)
#include "measure/LaneKernel.h"

namespace curvetally {

void MeasureBatchAvx512(SegmentBatch& batch, const WeightTable& weights) {
  MeasureBatchLanes<Avx512Lanes>(batch, weights);
}

}  // namespace curvetally
#endif
