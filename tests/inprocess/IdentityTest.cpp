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
#include <string>
#include <vector>

#include "tests/support/InProcess.h"
#include "tests/support/KernelIdentity.h"
#include "tests/support/Run.h"

namespace curvetally {
namespace testing {

void PrintTo(const KernelCase& kernel, std::ostream* out) { *out << kernel.name; }

}  // namespace testing

namespace {

// One case per row of the kernel table and per portable width: a kernel
// this processor cannot run is reported skipped by name, never dropped, and
// the portable widths run the template's loop at every width here.
class EveryKernel : public ::testing::TestWithParam<testing::KernelCase> {};

TEST_P(EveryKernel, EqualsTheScalarForm) {
  const testing::KernelCase& kernel = GetParam();
  if (kernel.kernel == nullptr) GTEST_SKIP() << kernel.name << ": " << kernel.notRunHere;
  const testing::KernelComparison comparison = testing::CompareKernelsWithReference({kernel}, 400);
  ASSERT_EQ(comparison.kernels, std::vector<std::string>{kernel.name});
  ASSERT_EQ(comparison.mismatch, "") << "(replay with this seed)";
  EXPECT_EQ(comparison.compared, 400);
}

INSTANTIATE_TEST_SUITE_P(Kernels, EveryKernel, ::testing::ValuesIn(testing::KernelCases()),
                         [](const ::testing::TestParamInfo<testing::KernelCase>& info) { return info.param.name; });

TEST(Kernels, EveryRowAndWidthIsACase) {
  std::vector<std::string> names;
  for (const testing::KernelCase& kernel : testing::KernelCases()) names.push_back(kernel.name);
  std::vector<std::string> expected;
  for (const KernelRow& row : Kernels()) expected.push_back(row.name);
  for (const char* portable : {"portable2", "portable4", "portable8", "portable16"}) expected.push_back(portable);
  EXPECT_EQ(names, expected);
}

TEST(Kernels, ShippedPathAsksForEachPointOnce) {
  testing::RunSetup setup;
  setup.scene = testing::SceneOf({{{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}}, 13}, {{{0, 0, 0}}}});
  const testing::Outcome run = testing::Run(testing::Route::inProcess, setup);
  ASSERT_EQ(run.activations.size(), 1u) << run.error;
  // The one-point curve has no segment and costs nothing.
  EXPECT_EQ(run.activations[0].fetched, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace curvetally
