// Odd and hostile host records, one test a case, so that under CTest each
// runs in a process of its own and a crash fails just that case: the command
// must not crash, must not read a record after its callback, and must never
// show a total that leaves a curve out.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "module/Activation.h"
#include "tests/support/InProcess.h"
#include "tests/support/ModuleFile.h"

namespace curvetally {
namespace {

using host::HostSettings;
using host::SimHost;
using Hook = std::function<void(PolygonInfo&, std::vector<PointId>&)>;

const char* const kBadList = "not measured: the host gave a curve with a bad point list";
const char* const kNoPoint = "not measured: the host gave no position for a point of a curve";
const char* const kNotFinite = "not measured: the total is not a finite number";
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
  Hook hook;                // changes the first curve's record only
  HostSettings settings;
  const char* message;
};

const std::vector<Vec3> kLine = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};

Hook Type(std::uint32_t code) {
  return [code](PolygonInfo& info, std::vector<PointId>&) { info.typeCode = code; };
}

const HostileCase kCases[] = {
    {"point count -1", kLine, [](PolygonInfo& p, auto&) { p.pointCount = -1; }, {}, kBadList},
    {"point count 0 with an array", kLine, [](PolygonInfo& p, auto&) { p.pointCount = 0; }, {}, "1.000000 m"},
    {"point count INT_MAX, short array", kLine, [](PolygonInfo& p, auto&) { p.pointCount = INT_MAX; }, {}, kBadList},
    {"null point array, count 4", kLine, [](PolygonInfo& p, auto&) { p.points = nullptr; }, {}, kBadList},
    {"null surface name", kLine, [](PolygonInfo& p, auto&) { p.surfaceName = nullptr; }, {}, "4.000000 m"},
    {"every flag bit set", kLine, [](PolygonInfo& p, auto&) { p.flags = 0xFFFFFFFFu; }, {}, "2.000000 m"},
    {"unknown flag bits only", kLine, [](PolygonInfo& p, auto&) { p.flags = 0xFFFFFFF3u; }, {}, "4.000000 m"},
    {"type 'DURV'", kLine, Type(0x44555256u), {}, "1.000000 m"},
    {"type 'CVRV'", kLine, Type(0x43565256u), {}, "1.000000 m"},
    {"type 'CUSV'", kLine, Type(0x43555356u), {}, "1.000000 m"},
    {"type 'CURW'", kLine, Type(0x43555257u), {}, "1.000000 m"},
    {"type 'CURV' byte-swapped", kLine, Type(0x56525543u), {}, "1.000000 m"},
    {"point info null for one point", kLine, {}, {.missingPoints = {2}}, kNoPoint},
    {"point info null for a continuity point",
     kLine,
     [](PolygonInfo& p, auto&) { p.flags |= kFirstPointIsContinuity; },
     {.missingPoints = {0}},
     kNoPoint},
    {"a NaN coordinate", {{0, 0, 0}, {NAN, 0, 0}}, {}, {}, kNotFinite},
    {"an infinite coordinate", {{0, 0, 0}, {0, -HUGE_VAL, 0}}, {}, {}, kNotFinite},
    {"subnormal coordinates", {{0, 0, 0}, {0x1p-1074, 0x1p-1060, -0x1p-1070}}, {}, {}, "1.000000 m"},
    {"negative zeros", {{-0.0, -0.0, -0.0}, {1, -0.0, 0}}, {}, {}, "2.000000 m"},
    {"sum of squares overflows", {{-1e200, 0, 0}, {1e200, 1e200, 0}}, {}, {}, kOverflowingSquares},
    {"total of 1e300", {{0, 0, 0}, {1e300, 0, 0}}, {}, {}, kTotalOf1e300},
    {"largest finite coordinates", {{-1.7e308, 0, 0}, {1.7e308, 0, 0}}, {}, {}, kNotFinite},
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileHost : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileHost, EndsSoundly) {
  const HostileCase& c = GetParam();
  SimHost host(testing::SceneOf({{c.first}, {{{10, 0, 0}, {11, 0, 0}}}}), c.settings);
  if (c.hook) {
    host.polygonHook = [&](std::size_t index, PolygonInfo& info, std::vector<PointId>& ids) {
      if (index == 0) c.hook(info, ids);
    };
  }
  EXPECT_EQ(testing::Describe(testing::ActivateAndRecord(host, ActivateCommand)), testing::DescribeReport(c.message));
  EXPECT_EQ(host.Violation(), "");
}

std::string CaseName(const ::testing::TestParamInfo<HostileCase>& info) { return testing::TestNameOf(info.param.name); }

INSTANTIATE_TEST_SUITE_P(Cases, HostileHost, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace curvetally
