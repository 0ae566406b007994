#include "tests/support/KernelIdentity.h"

#include <cstdio>
#include <iterator>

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

// The weights spread once a batch at width 2, as the 64-bit build's SSE2
// kernel has them, and at each use at the wider ones, as AVX2, AVX-512 and
// the 32-bit build's SSE2 have them. No needs: every processor runs them.
const KernelRow kPortable[] = {
    {"portable2", "", {}, MeasureBatchLanes<PortableLanes<2, true>>},
    {"portable4", "", {}, MeasureBatchLanes<PortableLanes<4, false>>},
    {"portable8", "", {}, MeasureBatchLanes<PortableLanes<8, false>>},
    {"portable16", "", {}, MeasureBatchLanes<PortableLanes<16, false>>},
};

}  // namespace

std::vector<KernelRow> KernelCases() {
  std::vector<KernelRow> cases(Kernels().begin(), Kernels().end());
  cases.insert(cases.end(), std::begin(kPortable), std::end(kPortable));
  return cases;
}

std::string NotRunHere(const KernelRow& row) {
  return "this machine lacks " + std::string(row.feature) + ", or its system does not save its registers";
}

KernelComparison CompareKernelsWithReference(const std::vector<KernelRow>& cases, std::uint64_t seeds) {
  KernelComparison comparison;
  std::vector<const KernelRow*> running;
  for (const KernelRow& one : cases) {
    if (KernelFor(one) != nullptr) {
      running.push_back(&one);
      comparison.kernels.push_back(one.name);
    } else {
      comparison.notRun.push_back(one.name + std::string(" (") + NotRunHere(one) + ")");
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
    for (const KernelRow* one : running) {
      const MeasureResult fast = MeasureOn(scene, testing::KernelPath(KernelFor(*one)));
      ++comparison.compared;
      if (Bits(fast.total) != bits || fast.fault != reference.fault) {
        char text[160];
        std::snprintf(text, sizeof text, "seed %llu, %s: %.17g, the reference %.17g",
                      static_cast<unsigned long long>(seed), one->name, fast.total, reference.total);
        comparison.mismatch = text;
        return comparison;
      }
    }
  }
  return comparison;
}

}  // namespace curvetally::testing
