// The property the batch kernels keep: each gives the scalar form's total
// (measure/ReferenceLength.cpp), bit for bit, on random curves of random
// lengths and flags, coordinates over many magnitudes, repeated and
// coincident points, the odd infinity or NaN. The corpus holds the totals
// themselves to the independent reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "tests/support/InProcess.h"
#include "tests/support/KernelIdentity.h"

namespace curvetally {
namespace {

TEST(Kernels, EveryKernelEqualsTheScalarForm) {
  const testing::KernelComparison comparison = testing::CompareKernelsWithReference(400);
  ASSERT_FALSE(comparison.kernels.empty());
  ASSERT_EQ(comparison.mismatch, "") << "(replay with this seed)";
  std::printf("compared %d totals on:", comparison.compared);
  for (const KernelRow* row : comparison.kernels) std::printf(" %s", row->name);
  std::printf("\n");
}

TEST(Kernels, ShippedPathAsksForEachPointOnce) {
  host::SimHost host(testing::SceneOf({{{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}}, 13}, {{{0, 0, 0}}}}));
  testing::MeasureInProcess(host);
  const std::int64_t lookups = host::PointLookups(host.Log());
  EXPECT_EQ(lookups, 4);  // the one-point curve has no segment and costs nothing
}

}  // namespace
}  // namespace curvetally
