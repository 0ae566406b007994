#include "tests/support/KernelIdentity.h"

#include <cstdio>

#include "measure/ReferenceLength.h"
#include "tests/support/InProcess.h"
#include "tests/support/RandomScenes.h"

namespace curvetally::testing {

KernelComparison CompareKernelsWithReference(std::uint64_t seeds) {
  KernelComparison comparison;
  for (const KernelRow& row : Kernels()) {
    if (KernelFor(row) != nullptr) comparison.kernels.push_back(&row);
  }
  comparison.digest = 0xcbf29ce484222325u;  // FNV-1a over the totals' bits
  for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
    const host::Scene scene = SceneOf(RandomCurves(seed));
    const MeasureResult reference = MeasureInProcess(scene, MeasureCurvesReference);
    if (reference.fault != MeasureFault::none) {
      comparison.mismatch = "seed " + std::to_string(seed) + ": the reference measurement failed";
      return comparison;
    }
    const std::uint64_t bits = Bits(reference.total);
    for (int byte = 0; byte < 8; ++byte)
      comparison.digest = (comparison.digest ^ ((bits >> (8 * byte)) & 0xFFu)) * 0x100000001b3u;
    for (const KernelRow* row : comparison.kernels) {
      const MeasureResult fast = MeasureInProcess(scene, testing::KernelPath(row->kernel));
      ++comparison.compared;
      if (Bits(fast.total) != bits || fast.fault != reference.fault) {
        char text[160];
        std::snprintf(text, sizeof text, "seed %llu, %s: %.17g, the reference %.17g",
                      static_cast<unsigned long long>(seed), row->name, fast.total, reference.total);
        comparison.mismatch = text;
        return comparison;
      }
    }
  }
  return comparison;
}

}  // namespace curvetally::testing
