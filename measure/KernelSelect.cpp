// Which batch kernel runs: the widest the processor offers, chosen at run
// time, so one build serves every processor.
#include <initializer_list>

#include "measure/SegmentBatch.h"

namespace curvetally {

void MeasureBatchScalar(SegmentBatch& batch, const WeightTable& weights);
#if defined(CURVETALLY_KERNEL_SSE2)
void MeasureBatchSse2(SegmentBatch& batch, const WeightTable& weights);
#endif
#if defined(CURVETALLY_KERNEL_AVX2)
void MeasureBatchAvx2(SegmentBatch& batch, const WeightTable& weights);
#endif
#if defined(CURVETALLY_KERNEL_AVX512)
void MeasureBatchAvx512(SegmentBatch& batch, const WeightTable& weights);
#endif

double SegmentLengthScalar(const Vec3& p0, const Vec3& p1, const Vec3& t0, const Vec3& t1,
                           const WeightTable& weights) {
  const auto sample = [&](int step) {
    return ((p0 * weights.h1[step] + p1 * weights.h2[step]) + t0 * weights.h3[step]) + t1 * weights.h4[step];
  };
  Vec3 previous = sample(0);
  double sum = 0.0;
  for (int step = 1; step <= kStepsPerSegment; ++step) {
    const Vec3 current = sample(step);
    sum = Distance(previous, current) + sum;
    previous = current;
  }
  return sum;
}

BatchKernel KernelFor(KernelIsa isa) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  __builtin_cpu_init();
#endif
  switch (isa) {
    case KernelIsa::scalar:
      return MeasureBatchScalar;
    case KernelIsa::sse2:
#if defined(CURVETALLY_KERNEL_SSE2)
      if (__builtin_cpu_supports("sse2")) return MeasureBatchSse2;
#endif
      return nullptr;
    case KernelIsa::avx2:
#if defined(CURVETALLY_KERNEL_AVX2)
      if (__builtin_cpu_supports("avx2")) return MeasureBatchAvx2;
#endif
      return nullptr;
    case KernelIsa::avx512:
#if defined(CURVETALLY_KERNEL_AVX512)
      if (__builtin_cpu_supports("avx512f")) return MeasureBatchAvx512;
#endif
      return nullptr;
  }
  return nullptr;
}

BatchKernel BestKernel() {
  for (const KernelIsa isa : {KernelIsa::avx512, KernelIsa::avx2, KernelIsa::sse2}) {
    if (BatchKernel kernel = KernelFor(isa)) return kernel;
  }
  return MeasureBatchScalar;
}

const char* IsaName(KernelIsa isa) {
  switch (isa) {
    case KernelIsa::scalar:
      return "scalar";
    case KernelIsa::sse2:
      return "sse2";
    case KernelIsa::avx2:
      return "avx2";
    case KernelIsa::avx512:
      return "avx512";
  }
  return "?";
}

}  // namespace curvetally
