// Which batch kernel runs: the widest the processor offers, chosen at run
// time, so one build serves every processor.
#include <cstdint>
#include <initializer_list>
#include <new>

#include "measure/SegmentBatch.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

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

namespace {

#if defined(__x86_64__) || defined(__i386__)
std::uint64_t CyclesFor(BatchKernel kernel, SegmentBatch& batch, const WeightTable& weights) {
  const std::uint64_t start = __rdtsc();
  kernel(batch, weights);
  return __rdtsc() - start;
}
#endif

// Which vector width is fastest depends on the processor in ways its feature
// flags don't tell (on some, 512-bit lanes measure slower than 256-bit
// ones), so the available kernels are timed on a small batch and the
// fastest kept: after one warm-up pass each, in interleaved rounds, by each
// kernel's best round, so that neither a cold start nor a passing stall
// decides. Every kernel gives the same bits: the choice changes speed only.
BatchKernel ChooseKernel() {
  BatchKernel candidates[3];
  int count = 0;
  for (const KernelIsa isa : {KernelIsa::avx2, KernelIsa::avx512, KernelIsa::sse2}) {
    if (BatchKernel kernel = KernelFor(isa)) candidates[count++] = kernel;
  }
  if (count == 0) return MeasureBatchScalar;
#if defined(__x86_64__) || defined(__i386__)
  if (count == 1) return candidates[0];
  SegmentBatch* const batch = new (std::nothrow) SegmentBatch;
  if (batch == nullptr) return candidates[0];
  WeightTable weights;
  FillWeightTable(weights);
  for (int k = 0; k < 128; ++k) {
    const double x = k;
    AddSegment(*batch, {x, 2.0, 3.0}, {x + 1.0, 2.5, 3.5}, {1.0, 0.5, 0.5}, {1.0, 0.25, 0.75});
  }
  std::uint64_t best[3] = {UINT64_MAX, UINT64_MAX, UINT64_MAX};
  for (int c = 0; c < count; ++c) candidates[c](*batch, weights);
  for (int round = 0; round < 5; ++round) {
    for (int c = 0; c < count; ++c) {
      const std::uint64_t cycles = CyclesFor(candidates[c], *batch, weights);
      if (cycles < best[c]) best[c] = cycles;
    }
  }
  delete batch;
  int fastest = 0;
  for (int c = 1; c < count; ++c) {
    if (best[c] < best[fastest]) fastest = c;
  }
  return candidates[fastest];
#else
  return candidates[0];
#endif
}

}  // namespace

BatchKernel BestKernel() {
  static const BatchKernel chosen = ChooseKernel();
  return chosen;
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
