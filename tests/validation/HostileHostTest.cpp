// Positions at the edges of the double range, one test a case, so that under
// CTest each runs in a process of its own and a crash fails just that case:
// the command must not crash and must show the reference's text or say that
// the total is not finite. Odd polygon and point records are rows of the
// host contract's table (tests/contract/ContractTable.cpp).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/CommandTexts.h"
#include "tests/support/InProcess.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/Run.h"

namespace curvetally {
namespace {

using testing::kNotFinite;
// The independent reference's texts (tests/reference/curvelength.py) for the
// two scenes whose totals run to hundreds of digits, every one exact.
const char* const kOverflowingSquares =
    "223606797749978972505236842574423751866016009530660306204805738085927722673256123502811061751768133776979096926906"
    "062679169688745834703008158652799190136428042785250475517979712787567444415146495049728.000000 m";
const char* const kTotalOf1e300 =
    "100000000000000005250476025520442024870446858110815915491585411551180245798890819578637137508044786404370444383288"
    "387817694252323536043057564479218478670698284838720092657580373783023379478809005936895323497079994508111903896764"
    "0880074652742780142494579258788820056842838115669472196386865459400540160.000000 m";

struct HostileCase {
  const char* name;
  std::vector<Vec3> first;  // the curve the case is about; a unit segment follows it
  const char* message;
};

const HostileCase kCases[] = {
    {"a NaN coordinate", {{0, 0, 0}, {NAN, 0, 0}}, kNotFinite},
    {"an infinite coordinate", {{0, 0, 0}, {0, -HUGE_VAL, 0}}, kNotFinite},
    {"subnormal coordinates", {{0, 0, 0}, {0x1p-1074, 0x1p-1060, -0x1p-1070}}, "1.000000 m"},
    {"negative zeros", {{-0.0, -0.0, -0.0}, {1, -0.0, 0}}, "2.000000 m"},
    {"sum of squares overflows", {{-1e200, 0, 0}, {1e200, 1e200, 0}}, kOverflowingSquares},
    {"total of 1e300", {{0, 0, 0}, {1e300, 0, 0}}, kTotalOf1e300},
    {"largest finite coordinates", {{-1.7e308, 0, 0}, {1.7e308, 0, 0}}, kNotFinite},
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileHost : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileHost, EndsSoundly) {
  const HostileCase& c = GetParam();
  testing::InProcessSetup setup;
  setup.scene = testing::SceneOf({{c.first}, {{{10, 0, 0}, {11, 0, 0}}}});
  const testing::Outcome run = testing::Run(setup);
  ASSERT_EQ(run.activations.size(), 1u) << run.error;
  EXPECT_EQ(testing::Describe(run.activations[0]), testing::DescribeReport(c.message));
  EXPECT_EQ(run.violation, "");
}

std::string CaseName(const ::testing::TestParamInfo<HostileCase>& info) { return testing::TestNameOf(info.param.name); }

INSTANTIATE_TEST_SUITE_P(Cases, HostileHost, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace curvetally
