// The property the batch kernels keep: each gives the scalar form's total
// (harness/ReferenceLength.cpp), bit for bit, on random curves of random
// lengths and flags, coordinates over many magnitudes, repeated and
// coincident points, the odd infinity or NaN; and so does the kernel's
// template on portable lanes of every vector width, whatever the processor
// offers. The corpus holds the totals themselves to the independent
// reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/InProcess.h"
#include "tests/support/KernelIdentity.h"
#include "tests/support/Run.h"

namespace curvetally {

void PrintTo(const KernelRow& kernel, std::ostream* out) { *out << kernel.name; }

namespace {

// One case per row of the kernel table and per portable width, from
// KernelCases(): a kernel this processor cannot run is reported
// skipped by name, never dropped, and the portable widths run the
// template's loop at every width here.
class EveryKernel : public ::testing::TestWithParam<KernelRow> {};

TEST_P(EveryKernel, EqualsTheScalarForm) {
  const KernelRow& kernel = GetParam();
  if (KernelFor(kernel) == nullptr) GTEST_SKIP() << kernel.name << ": " << testing::NotRunHere(kernel);
  const testing::KernelComparison comparison = testing::CompareKernelsWithReference({kernel}, 400);
  ASSERT_EQ(comparison.kernels, std::vector<std::string>{kernel.name});
  ASSERT_EQ(comparison.mismatch, "") << "(replay with this seed)";
  EXPECT_EQ(comparison.compared, 400);
}

INSTANTIATE_TEST_SUITE_P(Kernels, EveryKernel, ::testing::ValuesIn(testing::KernelCases()),
                         [](const ::testing::TestParamInfo<KernelRow>& info) { return std::string(info.param.name); });

// Every row of the kernel table is a case, whether or not this machine runs
// it: asked of Google Test's own list of cases, not of KernelCases().
TEST(Kernels, EveryRowIsACase) {
  const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
  std::set<std::string> registered;
  for (int i = 0; i < tests.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *tests.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j)
      registered.insert(std::string(suite.name()) + "." + suite.GetTestInfo(j)->name());
  }
  for (const KernelRow& row : Kernels())
    EXPECT_TRUE(registered.contains("Kernels/EveryKernel.EqualsTheScalarForm/" + std::string(row.name))) << row.name;
}

TEST(Kernels, ShippedPathAsksForEachPointOnce) {
  testing::InProcessSetup setup;
  setup.scene = testing::SceneOf({{{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}}, 13}, {{{0, 0, 0}}}});
  const testing::Outcome run = testing::Run(setup);
  ASSERT_EQ(run.activations.size(), 1u) << run.error;
  // The one-point curve has no segment and costs nothing.
  EXPECT_EQ(run.activations[0].fetched, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace curvetally
