// Which batch kernel runs: chosen from the processor's feature flags, so one
// build serves every processor, and nothing is timed at load.
#include "measure/Kernels.h"

namespace curvetally {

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

BatchKernel ChosenKernel() {
  // The order is chosen for the 32-bit DLL, the file users install, from
  // paired benchmark runs (bench/README.md). Every kernel gives the same
  // bits: the choice changes speed only.
  static constexpr KernelIsa kOrder[] = {KernelIsa::avx512, KernelIsa::avx2, KernelIsa::sse2, KernelIsa::scalar};
  static const BatchKernel chosen = [] {
    for (const KernelIsa isa : kOrder) {
      if (const BatchKernel kernel = KernelFor(isa)) return kernel;
    }
    return MeasureBatchScalar;
  }();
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
