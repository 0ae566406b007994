// Two segments at a time in SSE2 registers: the baseline every x86-64
// processor and the 32-bit Windows build have.
#if defined(__SSE2__)
#include <emmintrin.h>

#include "measure/LaneKernel.h"

namespace curvetally {
namespace {

struct Sse2Lanes {
  using V = __m128d;
  static constexpr int kWidth = 2;
  static V Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
  static V Splat(double d) { return _mm_set1_pd(d); }
  static V Add(V a, V b) { return _mm_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V Sqrt(V a) { return _mm_sqrt_pd(a); }
};

}  // namespace

void MeasureBatchSse2(SegmentBatch& batch, const WeightTable& weights) { MeasureBatchLanes<Sse2Lanes>(batch, weights); }

}  // namespace curvetally
#endif
