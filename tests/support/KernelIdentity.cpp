#include "tests/support/KernelIdentity.h"

#include <cstdio>

#include "harness/ReferenceLength.h"
#include "measure/LaneKernel.h"
#include "tests/support/InProcess.h"
#include "tests/support/PortableLanes.h"
#include "tests/support/RandomScenes.h"

namespace curvetally::testing {
namespace {

// The harness's in-process runner on a host of its own. The identity tool
// shares this comparison, so it drives the runner itself rather than the
// tests' run primitive.
MeasureResult MeasureOn(const host::Scene& scene, const MeasurePath& path) {
  host::SimHost host(scene);
  return harness::MeasureInProcess(host, path);
}

}  // namespace

std::vector<KernelCase> KernelCases() {
  std::vector<KernelCase> cases;
  for (const KernelRow& row : Kernels()) {
    const BatchKernel kernel = KernelFor(row);
    const std::string lacks = "this machine lacks " + std::string(row.feature) + ", or its system does not save its registers";
    cases.push_back({row.name, kernel, kernel != nullptr ? "" : lacks});
  }
  // The weights spread once a batch at width 2, as the 64-bit build's SSE2
  // kernel has them, and at each use at the wider ones, as AVX2, AVX-512 and
  // the 32-bit build's SSE2 have them.
  cases.push_back({"portable2", MeasureBatchLanes<PortableLanes<2, true>>, ""});
  cases.push_back({"portable4", MeasureBatchLanes<PortableLanes<4, false>>, ""});
  cases.push_back({"portable8", MeasureBatchLanes<PortableLanes<8, false>>, ""});
  cases.push_back({"portable16", MeasureBatchLanes<PortableLanes<16, false>>, ""});
  return cases;
}

KernelComparison CompareKernelsWithReference(const std::vector<KernelCase>& cases, std::uint64_t seeds) {
  KernelComparison comparison;
  std::vector<const KernelCase*> running;
  for (const KernelCase& one : cases) {
    if (one.kernel != nullptr) {
      running.push_back(&one);
      comparison.kernels.push_back(one.name);
    } else {
      comparison.notRun.push_back(one.name + " (" + one.notRunHere + ")");
    }
  }
  comparison.digest = 0xcbf29ce484222325u;  // FNV-1a over the totals' bits
  for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
    const host::Scene scene = SceneOf(RandomCurves(seed));
    const MeasureResult reference = MeasureOn(scene, MeasureCurvesReference);
    if (reference.fault != MeasureFault::none) {
      comparison.mismatch = "seed " + std::to_string(seed) + ": the reference measurement failed";
      return comparison;
    }
    const std::uint64_t bits = Bits(reference.total);
    for (int byte = 0; byte < 8; ++byte)
      comparison.digest = (comparison.digest ^ ((bits >> (8 * byte)) & 0xFFu)) * 0x100000001b3u;
    for (const KernelCase* one : running) {
      const MeasureResult fast = MeasureOn(scene, testing::KernelPath(one->kernel));
      ++comparison.compared;
      if (Bits(fast.total) != bits || fast.fault != reference.fault) {
        char text[160];
        std::snprintf(text, sizeof text, "seed %llu, %s: %.17g, the reference %.17g",
                      static_cast<unsigned long long>(seed), one->name.c_str(), fast.total, reference.total);
        comparison.mismatch = text;
        return comparison;
      }
    }
  }
  return comparison;
}

}  // namespace curvetally::testing
