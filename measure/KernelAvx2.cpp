// Four segments at a time in AVX registers. Built with -mavx2 only (never
// -mfma), and called only when the processor reports AVX2.
#if defined(__AVX2__)
#include <immintrin.h>

#include "measure/LaneKernel.h"

namespace curvetally {
namespace {

struct Avx2Lanes {
  using V = __m256d;
  static constexpr int kWidth = 4;
  static V Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
  static V Splat(double d) { return _mm256_set1_pd(d); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V Sqrt(V a) { return _mm256_sqrt_pd(a); }
};

}  // namespace

void MeasureBatchAvx2(SegmentBatch& batch, const WeightTable& weights) { MeasureBatchLanes<Avx2Lanes>(batch, weights); }

}  // namespace curvetally
#endif
