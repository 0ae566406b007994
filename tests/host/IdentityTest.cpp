// Every measurement path gives the reference's total, bit for bit, on
// random curves: random lengths and flags, coordinates over many magnitudes,
// repeated and coincident points, the odd infinity or NaN.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "measure/ReferenceLength.h"
#include "tests/support/InProcess.h"
#include "tests/support/KernelIdentity.h"
#include "tests/support/RandomScenes.h"

namespace curvetally {
namespace {

using testing::Bits;
using testing::CurveSpec;

TEST(Identity, EveryPathMatchesTheReferenceBitForBit) {
  const testing::KernelComparison comparison = testing::CompareKernelsWithReference(400);
  ASSERT_FALSE(comparison.isas.empty());
  ASSERT_EQ(comparison.mismatch, "") << "(replay with this seed)";
  std::printf("compared %d totals on:", comparison.compared);
  for (const KernelIsa isa : comparison.isas) std::printf(" %s", IsaName(isa));
  std::printf("\n");
}

TEST(Identity, OverflowingChordsAreRescuedInEveryLane) {
  // Far-apart points overflow the plain sum of squares in some chords.
  const std::vector<CurveSpec> curves = {
      {{{-1e300, 0, 0}, {1e300, 1e299, 0}, {0, -1e300, 5e299}}},
      {{{0, 0, 0}, {1, 1, 1}}},
  };
  const host::Scene scene = testing::SceneOf(curves);
  const MeasureResult reference = testing::MeasureInProcess(scene, MeasureCurvesReference);
  ASSERT_TRUE(std::isfinite(reference.total));
  for (const KernelIsa isa : kKernelIsas) {
    if (KernelFor(isa) == nullptr) continue;
    const MeasureResult fast = testing::MeasureInProcess(scene, host::KernelPath(KernelFor(isa)));
    EXPECT_EQ(Bits(fast.total), Bits(reference.total)) << IsaName(isa);
  }
}

TEST(Identity, ShippedPathAsksForEachPointOnce) {
  host::SimHost host(testing::SceneOf({{{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}}, 13}, {{{0, 0, 0}}}}));
  testing::MeasureInProcess(host);
  std::int64_t lookups = 0;
  for (const host::HostCall& call : host.Log().calls) {
    if (call.kind == host::CallKind::pointInfo) lookups += call.pointInfo.count;
  }
  EXPECT_EQ(lookups, 4);  // the one-point curve has no segment and costs nothing
}

}  // namespace
}  // namespace curvetally
