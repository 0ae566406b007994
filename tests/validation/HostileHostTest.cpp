// Odd and hostile host records, each case in a child process: the command
// must not crash, must not read a record after its callback, and must never
// show a total that leaves a curve out.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "measure/ReferenceLength.h"
#include "module/Activation.h"
#include "tests/support/Contained.h"
#include "tests/support/InProcess.h"
#include "tests/support/RandomScenes.h"
#include "tests/support/ReportText.h"
#include "tests/support/Stats.h"

namespace curvetally {
namespace {

using host::HostSettings;
using host::SimHost;
using Hook = std::function<void(PolygonInfo&, std::vector<PointId>&)>;

const char* const kBadList = "not measured: the host gave a curve with a bad point list";
const char* const kNoPoint = "not measured: the host gave no position for a point of a curve";
const char* const kNotFinite = "not measured: the total is not a finite number";

struct HostileCase {
  const char* name;
  std::vector<Vec3> first;  // the curve the case is about; a unit segment follows it
  Hook hook;                // changes the first curve's record only
  HostSettings settings;
  const char* message;  // null: the reference measurement's total as "%f m"
};

// What a case's child sends back.
struct CaseRecord {
  testing::ShownRun run;
  std::uint64_t shippedBits;  // the shipped measurement's total on the same host
  char violation[256];
};

const std::vector<Vec3> kLine = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};

Hook Type(std::uint32_t code) {
  return [code](PolygonInfo& info, std::vector<PointId>&) { info.typeCode = code; };
}

TEST(HostileHost, EveryCaseEndsSoundly) {
  const HostileCase cases[] = {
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
      {"sum of squares overflows", {{-1e200, 0, 0}, {1e200, 1e200, 0}}, {}, {}, nullptr},
      {"total of 1e300", {{0, 0, 0}, {1e300, 0, 0}}, {}, {}, nullptr},
      {"largest finite coordinates", {{-1.7e308, 0, 0}, {1.7e308, 0, 0}}, {}, {}, kNotFinite},
  };
  int tried = 0;
  for (const HostileCase& c : cases) {
    const host::Scene scene = testing::SceneOf({{c.first}, {{{10, 0, 0}, {11, 0, 0}}}});
    const testing::Contained<CaseRecord> child = testing::RunContained([&] {
      SimHost host(scene, c.settings);
      if (c.hook) {
        host.polygonHook = [&](std::size_t index, PolygonInfo& info, std::vector<PointId>& ids) {
          if (index == 0) c.hook(info, ids);
        };
      }
      CaseRecord record{testing::ActivateAndRecord(host, ActivateCommand), 0, {}};
      record.shippedBits = testing::Bits(host::MeasureInProcess(host).total);
      testing::SetText(record.violation, host.Violation());
      return record;
    });
    ++tried;
    if (child.end.status != testing::ChildStatus::normal) {
      ADD_FAILURE() << c.name << ": " << testing::Describe(child.end);
      continue;
    }
    const CaseRecord& got = child.record;
    EXPECT_STREQ(got.violation, "") << c.name;
    if (c.message != nullptr) {
      EXPECT_EQ(testing::Describe(got.run), testing::DescribeReport(c.message)) << c.name;
    } else {
      const double reference = testing::MeasureInProcess(scene, MeasureCurvesReference).total;
      EXPECT_EQ(testing::Describe(got.run), testing::DescribeReport(testing::ReportTextOf(reference))) << c.name;
      EXPECT_EQ(got.shippedBits, testing::Bits(reference)) << c.name;
    }
  }
  testing::RecordStat("cases", tried);
}

}  // namespace
}  // namespace curvetally
