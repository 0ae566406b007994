// Eight segments at a time in AVX-512 registers. Built with -mavx512f, and
// called only when the processor reports AVX-512F.
#if defined(__AVX512F__)
#include <immintrin.h>

#include "measure/LaneKernel.h"

namespace curvetally {
namespace {

struct Avx512Lanes {
  using V = __m512d;
  static constexpr int kWidth = 8;
  static V Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, V v) { _mm512_storeu_pd(p, v); }
  static V Splat(double d) { return _mm512_set1_pd(d); }
  static V Add(V a, V b) { return _mm512_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
  // The all-lanes mask form: the same instruction as _mm512_sqrt_pd, without
  // the undefined pass-through operand GCC 12 warns about.
  static V Sqrt(V a) { return _mm512_mask_sqrt_pd(a, static_cast<__mmask8>(0xFF), a); }
};

}  // namespace

void MeasureBatchAvx512(SegmentBatch& batch, const WeightTable& weights) {
  MeasureBatchLanes<Avx512Lanes>(batch, weights);
}

}  // namespace curvetally
#endif
