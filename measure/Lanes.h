// The lane types the batch kernel runs on: `V` with Load, Store, Splat, Add,
// Sub, Mul, Sqrt, kWidth and kSplatIsShuffle, whether spreading a double
// from memory across the lanes costs a shuffle on an arithmetic unit besides
// the load. Each vector type is defined only where the
// source is compiled for its instruction set. All of them have internal
// linkage, so every source that includes this keeps its own copy, and no
// copy compiled for a wider unit can be shared with a caller built for less.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace curvetally {
namespace {

struct ScalarLanes {
  using V = double;
  static constexpr int kWidth = 1;
  static constexpr bool kSplatIsShuffle = false;  // Same with `kSplatIsShuffle = true`: see kTable.
  static V Load(const double* p) { return *p; }
  static void Store(double* p, V v) { *p = v; }
  static V Splat(double d) { return d; }
  static V Add(V a, V b) { return a + b; }
  static V Sub(V a, V b) { return a - b; }
  static V Mul(V a, V b) { return a * b; }
  static V Sqrt(V a) { return std::sqrt(a); }
};

#if defined(__SSE2__)
struct Sse2Lanes {
  using V = __m128d;
  static constexpr int kWidth = 2;
  // Same with `kSplatIsShuffle = false`: see kTable.
  static constexpr bool kSplatIsShuffle = true;  // SSE2 has no load that spreads
  static V Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
  static V Splat(double d) { return _mm_set1_pd(d); }
  static V Add(V a, V b) { return _mm_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V Sqrt(V a) { return _mm_sqrt_pd(a); }
};
#endif

#if defined(__AVX2__)
struct Avx2Lanes {
  using V = __m256d;
  static constexpr int kWidth = 4;
  // Same with `kSplatIsShuffle = true`: see kTable.
  static constexpr bool kSplatIsShuffle = false;  // vbroadcastsd
  static V Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
  static V Splat(double d) { return _mm256_set1_pd(d); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V Sqrt(V a) { return _mm256_sqrt_pd(a); }
};
#endif

#if defined(__AVX512F__)
struct Avx512Lanes {
  using V = __m512d;
  static constexpr int kWidth = 8;
  // Same with `kSplatIsShuffle = true`: see kTable.
  static constexpr bool kSplatIsShuffle = false;  // vbroadcastsd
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
#endif

}  // namespace
}  // namespace curvetally
