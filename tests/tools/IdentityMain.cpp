// curvetally-identity [SEEDS]: measures random scenes by the reference and
// by every batch kernel this processor runs, and fails on the first total
// that differs in any bit, naming its seed. Built for every target, so the
// 32-bit Windows build checks its own kernels too. Ends with a digest of
// all the totals' bits, which must be the same on every build.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "measure/FastLength.h"
#include "measure/ReferenceLength.h"
#include "tests/support/InProcess.h"
#include "tests/support/RandomScenes.h"

int main(int argc, char** argv) {
  using namespace curvetally;
  const long seeds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 300;
  std::vector<KernelIsa> isas;
  for (const KernelIsa isa : {KernelIsa::scalar, KernelIsa::sse2, KernelIsa::avx2, KernelIsa::avx512}) {
    if (KernelFor(isa) != nullptr) isas.push_back(isa);
  }
  std::uint64_t digest = 0xcbf29ce484222325u;  // FNV-1a over the totals' bits
  for (long seed = 1; seed <= seeds; ++seed) {
    const host::Scene scene = testing::SceneOf(testing::RandomCurves(static_cast<std::uint64_t>(seed)));
    const MeasureResult reference = testing::MeasureInProcess(scene, MeasureCurvesReference);
    const std::uint64_t bits = testing::Bits(reference.total);
    for (int byte = 0; byte < 8; ++byte) digest = (digest ^ ((bits >> (8 * byte)) & 0xFFu)) * 0x100000001b3u;
    for (const KernelIsa isa : isas) {
      const BatchKernel kernel = KernelFor(isa);
      const MeasureResult fast = testing::MeasureInProcess(
          scene, [kernel](const RingQueue<CurveRecord>& curves) { return MeasureCurvesFast(curves, kernel); });
      if (testing::Bits(fast.total) != testing::Bits(reference.total) || fast.fault != reference.fault) {
        std::printf("seed %ld, %s: %.17g, the reference %.17g\n", seed, IsaName(isa), fast.total, reference.total);
        return 1;
      }
    }
  }
  std::printf("%ld random scenes: every kernel (", seeds);
  for (std::size_t i = 0; i < isas.size(); ++i) std::printf("%s%s", i > 0 ? ", " : "", IsaName(isas[i]));
  std::printf(") matches the reference bit for bit\ndigest of the totals: 0x%016llx\n",
              static_cast<unsigned long long>(digest));
  return 0;
}
