// Small curves with known totals, bit for bit, through the simulated host: the
// table WORKED of tests/reference/curvelength.py, which the reference checks
// itself against (`--worked`).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <utility>

#include "harness/ReferenceLength.h"
#include "measure/Report.h"
#include "tests/support/InProcess.h"
#include "tests/support/Run.h"

namespace curvetally {
namespace {

using testing::CurveSpec;
using testing::Measured;
using testing::MeasurePath;
using testing::SceneOf;

const std::vector<Vec3> kFive = {{0, 0, 0}, {1, 2, 0.5}, {3, 1, -1}, {4, 4, 2}, {6, 0, 1}};

struct TotalCase {
  const char* name;
  std::vector<CurveSpec> curves;
  double total;
  const char* text;
};

std::string Text(const MeasureResult& result) {
  char text[kReportTextSize];
  FormatReport(result, text);
  return text;
}

TEST(WorkedTotals, MatchToTheLastBit) {
  const TotalCase cases[] = {
      {"nothing selected", {}, 0.0, "0.000000 m"},
      {"no points", {{{}}}, 0.0, "0.000000 m"},
      {"one point", {{{{1, 2, 3}}}}, 0.0, "0.000000 m"},
      {"unit segment", {{{{0, 0, 0}, {1, 0, 0}}}}, 1.0, "1.000000 m"},
      {"3-4-5 segment", {{{{0, 0, 0}, {3, 4, 0}}}}, 4.999999999999997, "5.000000 m"},
      {"two points, first continuity", {{{{0, 0, 0}, {1, 0, 0}}, 1 | 8}}, 0.0, "0.000000 m"},
      {"two points, last continuity", {{{{0, 0, 0}, {1, 0, 0}}, 1 | 4}}, 0.0, "0.000000 m"},
      {"two points, both continuity", {{{{0, 0, 0}, {1, 0, 0}}, 1 | 12}}, 0.0, "0.000000 m"},
      {"three points, both continuity", {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1 | 12}}, 0.0, "0.000000 m"},
      {"four on a line", {{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}}, 3.0, "3.000000 m"},
      {"four on a line, flags 12", {{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 1 | 12}}, 1.0, "1.000000 m"},
      {"corner", {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}}, 2.042942347334022, "2.042942 m"},
      {"five points", {{kFive}}, 14.313726724165722, "14.313727 m"},
      {"five points, flags 12", {{kFive, 1 | 12}}, 7.295351564213107, "7.295352 m"},
      {"coincident at origin", {{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}}, 0.0, "0.000000 m"},
      {"coincident off origin", {{{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}}}, 8.881784197001252e-15, "0.000000 m"},
  };
  for (const TotalCase& c : cases) {
    const MeasureResult result = Measured(SceneOf(c.curves));
    EXPECT_EQ(result.fault, MeasureFault::none) << c.name;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(result.total), std::bit_cast<std::uint64_t>(c.total))
        << c.name << ": " << result.total;
    EXPECT_EQ(Text(result), c.text) << c.name;
  }
}

TEST(WorkedTotals, RepeatedPointBulgesBeyondThePolyline) {
  const MeasureResult result = Measured(SceneOf({{{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}}}));
  EXPECT_EQ(Text(result), "2.192444 m");
  EXPECT_GT(result.total, 2.0);
}

// A curve of more points than 16 bits count, across 274 batches: every
// point at the origin but the last, so all segments but the last two are
// points. The bits are the reference's for this curve
// (tests/reference/curvelength.py, curve_length of the same points), and
// also its 4-point curve's: 0, 0, 0, (1, 0, 0).
TEST(WorkedTotals, ACurveOfMorePointsThanSixteenBitsCount) {
  std::vector<Vec3> points(65536 + 4463, Vec3{0, 0, 0});
  points.push_back({1, 0, 0});
  const MeasureResult result = Measured(SceneOf({{points}}));
  EXPECT_EQ(result.fault, MeasureFault::none);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(result.total), 0x3ff25ec4e7253da7u) << result.total;
  EXPECT_EQ(Text(result), "1.148137 m");
}

// Each point of a curve shapes a measured segment or its tangent, so a host
// with no record for any one of them fails the run, on the shipped path and
// on the straightforward one the corpus holds it to. With both ends
// continuity points, the end points shape tangents only.
TEST(Paths, AMissingPointFailsTheRunOnEveryPath) {
  const std::vector<Vec3> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  const std::pair<const char*, MeasurePath> paths[] = {{"shipped", {}}, {"straightforward", MeasureCurvesReference}};
  for (const std::uint32_t flags : {1u, 1u | 12u}) {
    for (std::uint32_t missing = 0; missing < 4; ++missing) {
      for (const auto& [name, path] : paths) {
        const MeasureResult result = Measured(SceneOf({{line, flags}}), path, {.missingPoints = {missing}});
        EXPECT_EQ(result.fault, MeasureFault::missingPoint) << name << ", flags " << flags << ", point " << missing;
        EXPECT_EQ(result.total, 0.0) << name << ", flags " << flags << ", point " << missing;
      }
    }
  }
}

TEST(WorkedTotals, CurvesAddInQueueOrder) {
  // Each curve's length is added to the running total. The segment of 1e16
  // measures 1e16 exactly, so after the two of 1.0 the total is 1e16 + 2;
  // regrouped from the right, 1 + (1 + 1e16) rounds to 1e16.
  const std::vector<CurveSpec> curves = {
      {{{0, 0, 0}, {1, 0, 0}}},
      {{{0, 0, 0}, {1, 0, 0}}},
      {{{0, 0, 0}, {1e16, 0, 0}}},
  };
  EXPECT_EQ(Measured(SceneOf({curves[2]})).total, 1e16);
  EXPECT_EQ(Measured(SceneOf(curves)).total, 1e16 + 2.0);
}

}  // namespace
}  // namespace curvetally
