#include <gtest/gtest.h>

#include <vector>

#include "curves/CurveRecord.h"
#include "tests/support/PointIds.h"

namespace curvetally {
namespace {

void Fill(PointIdList& list, std::initializer_list<std::uintptr_t> numbers) {
  const std::vector<PointId> ids = testing::PointIds(numbers);
  ASSERT_TRUE(CopyPointIds(list, ids.data(), static_cast<std::int32_t>(ids.size())));
}

std::vector<std::uintptr_t> IdsOf(const PointIdList& list) { return testing::NumbersOf(list.ids, list.count); }

TEST(PointIdList, SelfAssignmentKeepsTheArray) {
  PointIdList list;
  Fill(list, {7, 8, 9});
  PointId* const before = list.ids;
  EXPECT_TRUE(Assign(list, list));
  EXPECT_EQ(list.ids, before);
  EXPECT_EQ(IdsOf(list), (std::vector<std::uintptr_t>{7, 8, 9}));
}

TEST(PointIdList, AssignmentCopiesIntoANewArrayOfItsOwn) {
  PointIdList target;
  Fill(target, {1, 2, 3, 4, 5});
  {
    PointIdList source;
    Fill(source, {30, 10, 20});
    PointId* const former = target.ids;
    EXPECT_TRUE(Assign(target, source));
    EXPECT_NE(target.ids, former);
    EXPECT_NE(target.ids, source.ids);
    source.ids[0] = PointId{99};  // changing, then destroying, the source leaves the copy
  }
  EXPECT_EQ(IdsOf(target), (std::vector<std::uintptr_t>{30, 10, 20}));
}

TEST(PointIdList, AssigningAnEmptyListReleasesTheIds) {
  PointIdList target;
  Fill(target, {1, 2});
  const PointIdList empty;
  EXPECT_TRUE(Assign(target, empty));
  EXPECT_EQ(target.count, 0);
}

TEST(CurveRecord, AssignmentCopiesEveryFieldAndSharesOnlyTheSurfaceText) {
  static const char surface[] = "Road";
  CurveRecord source;
  source.polygonId = PolygonId{0xABCD};
  Fill(source.points, {4, 5});
  source.surfaceName = surface;
  source.typeCode = 0x43555256u;  // CURV
  source.flags = 0xFFFFFFFFu;
  CurveRecord target;
  EXPECT_TRUE(Assign(target, source));
  EXPECT_EQ(target.polygonId, source.polygonId);
  EXPECT_EQ(IdsOf(target.points), (std::vector<std::uintptr_t>{4, 5}));
  EXPECT_NE(target.points.ids, source.points.ids);
  EXPECT_EQ(target.surfaceName, surface);
  EXPECT_EQ(target.typeCode, 0x43555256u);
  EXPECT_EQ(target.flags, 0xFFFFFFFFu);
  EXPECT_TRUE(Assign(target, target));
  EXPECT_EQ(IdsOf(target.points), (std::vector<std::uintptr_t>{4, 5}));
}

TEST(CurveRecord, DefaultRecordOwnsNothing) {
  const CurveRecord record;
  EXPECT_EQ(record.polygonId, PolygonId{0});
  EXPECT_EQ(record.points.ids, nullptr);
  EXPECT_EQ(record.points.count, 0);
}

}  // namespace
}  // namespace curvetally
