// Which batch kernel runs: chosen from the processor's feature flags, so one
// build serves every processor, and nothing is timed at load.
#include "measure/Kernels.h"

namespace curvetally {

// The entry points, each in a source of its own compiled for its
// instruction set (measure/CMakeLists.txt), and reached only through the table.
void MeasureBatchScalar(SegmentBatch& batch, const WeightTable& weights);
#if defined(CURVETALLY_VECTOR_KERNELS)
void MeasureBatchSse2(SegmentBatch& batch, const WeightTable& weights);
void MeasureBatchAvx2(SegmentBatch& batch, const WeightTable& weights);
void MeasureBatchAvx512(SegmentBatch& batch, const WeightTable& weights);
#endif

namespace {

// The order is chosen for the 32-bit DLL, the file users install, from
// paired benchmark runs (bench/README.md). Every kernel gives the same bits:
// the order changes speed only. __builtin_cpu_supports takes only a literal,
// so a row names its feature flag twice; a unit test checks the two against
// /proc/cpuinfo.
constexpr KernelRow kKernels[] = {
#if defined(CURVETALLY_VECTOR_KERNELS)
    {"avx512", "avx512f", []() -> bool { return __builtin_cpu_supports("avx512f"); }, MeasureBatchAvx512},
    {"avx2", "avx2", []() -> bool { return __builtin_cpu_supports("avx2"); }, MeasureBatchAvx2},
    {"sse2", "sse2", []() -> bool { return __builtin_cpu_supports("sse2"); }, MeasureBatchSse2},
#endif
    {"scalar", "", [] { return true; }, MeasureBatchScalar},
};

}  // namespace

std::span<const KernelRow> Kernels() { return kKernels; }

BatchKernel KernelFor(const KernelRow& row) {
#if defined(CURVETALLY_VECTOR_KERNELS)
  __builtin_cpu_init();
#endif
  return row.offered() ? row.kernel : nullptr;
}

BatchKernel ChosenKernel() {
  static const BatchKernel chosen = [] {
    for (const KernelRow& row : kKernels) {
      if (const BatchKernel kernel = KernelFor(row)) return kernel;
    }
    return MeasureBatchScalar;
  }();
  return chosen;
}

}  // namespace curvetally
