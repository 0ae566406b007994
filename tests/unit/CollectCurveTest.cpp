/*
 * Feeds hand-built polygons to CollectCurve and checks what lands in CurveQueue and which fault is
 * left behind. The queue and the last fault outlive a call, so the fixture resets both before each
 * test. The return value is 0 for collected, skipped and faulty polygons alike, so the tests tell
 * them apart by the queue's size and the fault.
 */
#include <gtest/gtest.h>

#include <vector>

#include "curves/CollectCurve.h"
#include "curves/CurveQueue.h"
#include "tests/support/PointIds.h"

namespace curvetally {
namespace {

using testing::NumbersOf;
using testing::PointIds;

class CollectCurveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurveQueue.Clear();
    ResetCollectFault();
  }

  // The result borrows the array of `ids`, which must stay alive and unresized while the polygon
  // is in use. An empty vector gives a null pointer, so a temporary one may be passed.
  static PolygonInfo Polygon(std::uint32_t type, std::uint32_t flags, const std::vector<PointId>& ids) {
    PolygonInfo info{};
    info.polygonId = PolygonId{0x1234};
    info.typeCode = type;
    info.flags = flags;
    info.pointCount = static_cast<std::int32_t>(ids.size());
    info.points = ids.empty() ? nullptr : ids.data();
    info.surfaceName = "Default";
    return info;
  }
};

TEST_F(CollectCurveTest, KeepsOnlySelectedCurves) {
  const std::vector<PointId> ids = PointIds({11, 22});
  struct Case {
    std::uint32_t type;
    std::uint32_t flags;
    bool collected;
  };
  // 0xFFFFFFFE sets every bit but the lowest, so a mere test for nonzero flags would fail here.
  // The other type codes come with flag 1, leaving only the type to reject them.
  const Case cases[] = {
      {kCurveTypeCode, 1, true},          {kCurveTypeCode, 0, false},         {kCurveTypeCode, 0xFFFFFFFEu, false},
      {0x46414345u /* FACE */, 1, false}, {0x43555257u /* CURW */, 1, false}, {0x56525543u /* VRUC */, 1, false},
      {0x63757276u /* curv */, 1, false},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so the size is 1 or 0 for this polygon alone.
    CurveQueue.Clear();
    const PolygonInfo info = Polygon(c.type, c.flags, ids);
    EXPECT_EQ(CollectCurve(nullptr, &info), 0);
    EXPECT_EQ(CurveQueue.Size(), c.collected ? 1 : 0) << std::hex << c.type << " flags " << c.flags;
  }
}

TEST_F(CollectCurveTest, RecordCopiesThePolygonAndOwnsItsIds) {
  // The repeated 5 shows that duplicates are kept, in their places.
  std::vector<PointId> ids = PointIds({5, 6, 5, 7});
  int userData = 0;
  const PolygonInfo info = Polygon(kCurveTypeCode, 0xFFFFFFFFu, ids);
  EXPECT_EQ(CollectCurve(&userData, &info), 0);
  // The size stays the same, so the vector writes zeros into the very array `info` points to. A
  // record that had kept the pointer would now read 0, 0, 0, 0.
  ids.assign(ids.size(), PointId{0});  // the host reuses its array
  ASSERT_EQ(CurveQueue.Size(), 1);
  const CurveRecord& record = CurveQueue.At(0);
  EXPECT_EQ(record.polygonId, PolygonId{0x1234});
  EXPECT_EQ(record.flags, 0xFFFFFFFFu);
  EXPECT_EQ(record.typeCode, kCurveTypeCode);
  EXPECT_EQ(record.surfaceName, info.surfaceName);
  ASSERT_EQ(record.points.count, 4);
  EXPECT_EQ(NumbersOf(record.points.ids, 4), (std::vector<std::uintptr_t>{5, 6, 5, 7}));
  EXPECT_EQ(LastCollectFault(), MeasureFault::none);
}

TEST_F(CollectCurveTest, CurveWithoutPointsIsCollectedWithNoArray) {
  const PolygonInfo info = Polygon(kCurveTypeCode, 1, {});
  EXPECT_EQ(CollectCurve(nullptr, &info), 0);
  ASSERT_EQ(CurveQueue.Size(), 1);
  EXPECT_EQ(CurveQueue.At(0).points.count, 0);
  EXPECT_EQ(CurveQueue.At(0).points.ids, nullptr);
}

TEST_F(CollectCurveTest, StaleSlotIsOverwrittenWithAFreshCopy) {
  const std::vector<PointId> first = PointIds({1, 2, 3});
  const PolygonInfo a = Polygon(kCurveTypeCode, 1, first);
  CollectCurve(nullptr, &a);
  CurveQueue.Clear();
  // Shorter than the first list, so a count or an ID left over from 1, 2, 3 would show.
  const std::vector<PointId> second = PointIds({9, 8});
  const PolygonInfo b = Polygon(kCurveTypeCode, 1, second);
  CollectCurve(nullptr, &b);
  ASSERT_EQ(CurveQueue.Size(), 1);
  const CurveRecord& record = CurveQueue.At(0);
  EXPECT_EQ(NumbersOf(record.points.ids, record.points.count), (std::vector<std::uintptr_t>{9, 8}));
}

TEST_F(CollectCurveTest, FifteenCurvesReadBackInScanOrder) {
  for (std::uintptr_t k = 0; k < 15; ++k) {
    // This vector dies at the end of each round, so the checks after the loop read the records'
    // own copies.
    const std::vector<PointId> ids = PointIds({k, k + 100});
    const PolygonInfo info = Polygon(kCurveTypeCode, 1, ids);
    CollectCurve(nullptr, &info);
  }
  ASSERT_EQ(CurveQueue.Size(), 15);
  // The second ID names the curve: the record at 3 must hold 103.
  for (int k = 0; k < 15; ++k) EXPECT_EQ(CurveQueue.At(k).points.ids[1], PointId(k + 100));
}

TEST_F(CollectCurveTest, ImpossiblePointListsAreFaultsNotCurves) {
  const std::vector<PointId> ids = PointIds({1, 2});
  PolygonInfo negative = Polygon(kCurveTypeCode, 1, ids);
  negative.pointCount = -1;
  EXPECT_EQ(CollectCurve(nullptr, &negative), 0);
  EXPECT_EQ(LastCollectFault(), MeasureFault::badPolygon);
  // Without this reset the second check could pass on the fault left by the first polygon.
  ResetCollectFault();
  PolygonInfo missing = Polygon(kCurveTypeCode, 1, ids);
  missing.points = nullptr;
  EXPECT_EQ(CollectCurve(nullptr, &missing), 0);
  EXPECT_EQ(LastCollectFault(), MeasureFault::badPolygon);
  EXPECT_EQ(CurveQueue.Size(), 0);
}

}  // namespace
}  // namespace curvetally
