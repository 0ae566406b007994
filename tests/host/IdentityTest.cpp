// Every measurement path gives the reference's total, bit for bit, on
// random curves: random lengths and flags, coordinates over many magnitudes,
// repeated and coincident points, the odd infinity or NaN.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "measure/FastLength.h"
#include "measure/ReferenceLength.h"
#include "tests/support/InProcess.h"

namespace curvetally {
namespace {

using testing::CurveSpec;

double RandomCoordinate(std::mt19937_64& random, int magnitudes) {
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-magnitudes, magnitudes);
  std::uniform_int_distribution<int> special(0, 999);
  switch (special(random)) {
    case 0:
      return HUGE_VAL;
    case 1:
      return NAN;
    case 2:
      return -0.0;
    case 3:
      return 0x1p-1074;
    default:
      return mantissa(random) * std::pow(10.0, exponent(random));
  }
}

std::vector<CurveSpec> RandomCurves(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> curveCount(0, 12);
  std::uniform_int_distribution<int> pointCount(0, 12);
  std::uniform_int_distribution<int> longCurve(0, 19);
  std::uniform_int_distribution<int> flagChoice(0, 15);
  std::uniform_int_distribution<int> repeat(0, 5);
  // Each scene keeps to one range of magnitudes, some small, some extreme.
  const int magnitudes = std::uniform_int_distribution<int>(0, 4)(random) == 0 ? 300 : 12;
  std::vector<CurveSpec> curves(static_cast<std::size_t>(curveCount(random)));
  for (CurveSpec& curve : curves) {
    const int n = longCurve(random) == 0 ? 300 : pointCount(random);
    curve.flags = kPolygonSelected | (static_cast<std::uint32_t>(flagChoice(random)) << 1);
    for (int k = 0; k < n; ++k) {
      if (k > 0 && repeat(random) == 0) {
        curve.points.push_back(curve.points.back());  // a repeated point
      } else {
        curve.points.push_back({RandomCoordinate(random, magnitudes), RandomCoordinate(random, magnitudes),
                                RandomCoordinate(random, magnitudes)});
      }
    }
  }
  return curves;
}

std::uint64_t Bits(double d) { return std::isnan(d) ? 0x7FF8000000000000u : std::bit_cast<std::uint64_t>(d); }

TEST(Identity, EveryPathMatchesTheReferenceBitForBit) {
  std::vector<KernelIsa> isas;
  for (const KernelIsa isa : {KernelIsa::scalar, KernelIsa::sse2, KernelIsa::avx2, KernelIsa::avx512}) {
    if (KernelFor(isa) != nullptr) isas.push_back(isa);
  }
  ASSERT_FALSE(isas.empty());
  int compared = 0;
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    const host::Scene scene = testing::SceneOf(RandomCurves(seed));
    const MeasureResult reference = testing::MeasureInProcess(scene, MeasureCurvesReference);
    ASSERT_EQ(reference.fault, MeasureFault::none);
    for (const KernelIsa isa : isas) {
      const MeasureResult fast = testing::MeasureInProcess(
          scene, [isa](const RingQueue<CurveRecord>& curves) { return MeasureCurvesFast(curves, KernelFor(isa)); });
      ASSERT_EQ(Bits(fast.total), Bits(reference.total))
          << "seed " << seed << " (replay with this seed), " << IsaName(isa) << ": " << fast.total << " vs "
          << reference.total;
      ++compared;
    }
  }
  std::printf("compared %d totals on:", compared);
  for (const KernelIsa isa : isas) std::printf(" %s", IsaName(isa));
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
  for (const KernelIsa isa : {KernelIsa::scalar, KernelIsa::sse2, KernelIsa::avx2, KernelIsa::avx512}) {
    if (KernelFor(isa) == nullptr) continue;
    const MeasureResult fast = testing::MeasureInProcess(
        scene, [isa](const RingQueue<CurveRecord>& queue) { return MeasureCurvesFast(queue, KernelFor(isa)); });
    EXPECT_EQ(Bits(fast.total), Bits(reference.total)) << IsaName(isa);
  }
}

TEST(Identity, ShippedPathAsksForEachPointOnce) {
  host::SimHost host(testing::SceneOf({{{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}}, 13}, {{{0, 0, 0}}}}));
  testing::MeasureInProcess(host);
  std::int64_t lookups = 0;
  for (const host::HostCall& call : host.Log().calls) {
    if (call.kind == host::CallKind::pointInfo) lookups += call.a;
  }
  EXPECT_EQ(lookups, 4);  // the one-point curve has no segment and costs nothing
}

}  // namespace
}  // namespace curvetally
