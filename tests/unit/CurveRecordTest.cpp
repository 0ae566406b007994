/*
 * Checks the ownership rules of PointIdList and of the CurveRecord that holds one: a copy gets its
 * own array, an empty list has a null one, and self-assignment loses nothing. Fill builds the
 * lists through CopyPointIds, and IdsOf reads them back as plain numbers for comparison. The
 * record test runs each case through ExpectFields twice, after a normal assignment and after
 * assigning the target to itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "curves/CurveRecord.h"
#include "tests/support/PointIds.h"

namespace curvetally {
namespace {

// A failed ASSERT_TRUE leaves only this function; the calling test goes on with the list as it
// stands.
void Fill(PointIdList& list, std::initializer_list<std::uintptr_t> numbers) {
  const std::vector<PointId> ids = testing::PointIds(numbers);
  ASSERT_TRUE(CopyPointIds(list, ids.data(), static_cast<std::int32_t>(ids.size())));
}

std::vector<std::uintptr_t> IdsOf(const PointIdList& list) { return testing::NumbersOf(list.ids, list.count); }

TEST(PointIdList, SelfAssignmentKeepsTheArray) {
  PointIdList list;
  Fill(list, {7, 8, 9});
  // Equal numbers alone would not reveal a reallocation, so the address is kept too.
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
    // Holds when the new array is allocated before the old one is freed; otherwise the allocator
    // could hand back the same address.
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
  EXPECT_EQ(target.ids, nullptr);
}

// Past what 16 bits count: the array holds every ID, none lost to a wrapped
// size.
TEST(PointIdList, CopiesAListLongerThanSixteenBitsCount) {
  // 70000 in all; cut to 16 bits it would be 4464.
  constexpr std::int32_t kCount = 65536 + 4464;
  std::vector<PointId> ids;
  // Each ID differs, from 1 up to 209998 for the last index, 69999, so a misplaced or repeated
  // stretch is noticed.
  for (std::int32_t i = 0; i < kCount; ++i) ids.push_back(PointId{static_cast<std::uintptr_t>(3 * i + 1)});
  PointIdList list;
  ASSERT_TRUE(CopyPointIds(list, ids.data(), kCount));
  ASSERT_EQ(list.count, kCount);
  for (std::int32_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(static_cast<std::uintptr_t>(list.ids[i]), static_cast<std::uintptr_t>(3 * i + 1)) << i;
  }
}

const char kRoad[] = "Road";

// A source record and what every field of it, and of a record assigned from
// it, must hold.
struct RecordCase {
  const char* name;
  bool filled;  // false: the source is left as default construction made it
  PolygonId polygonId;
  std::vector<std::uintptr_t> ids;  // empty: no array at all
  const char* surfaceName;
  std::uint32_t typeCode;
  std::uint32_t flags;
};

// `which` tells the two checks of one case apart in a failure message.
void ExpectFields(const CurveRecord& record, const RecordCase& c, const char* which) {
  EXPECT_EQ(static_cast<std::uintptr_t>(record.polygonId), static_cast<std::uintptr_t>(c.polygonId))
      << c.name << ", " << which;
  EXPECT_EQ(IdsOf(record.points), c.ids) << c.name << ", " << which;
  // A count of 0 compares equal to no IDs whatever the pointer is, so the pointer needs its own
  // check.
  if (c.ids.empty()) {
    EXPECT_EQ(record.points.ids, nullptr) << c.name << ", " << which;
  }
  // These are character pointers, so the addresses are compared: the text must be shared, not
  // copied.
  EXPECT_EQ(record.surfaceName, c.surfaceName) << c.name << ", " << which;
  EXPECT_EQ(record.typeCode, c.typeCode) << c.name << ", " << which;
  EXPECT_EQ(record.flags, c.flags) << c.name << ", " << which;
}

TEST(CurveRecord, AssignmentCopiesEveryFieldAndSharesOnlyTheSurfaceText) {
  const RecordCase cases[] = {
      {"a default record", false, PolygonId{0}, {}, nullptr, 0, 0},
      {"a curve of two points", true, PolygonId{0xABCD}, {4, 5}, kRoad, 0x43555256u /* CURV */, 0xFFFFFFFFu},
  };
  static const char grass[] = "Grass";
  for (const RecordCase& c : cases) {
    CurveRecord source;
    if (c.filled) {
      source.polygonId = c.polygonId;
      std::vector<PointId> ids;
      for (const std::uintptr_t n : c.ids) ids.push_back(PointId{n});
      ASSERT_TRUE(CopyPointIds(source.points, ids.data(), static_cast<std::int32_t>(ids.size())));
      source.surfaceName = c.surfaceName;
      source.typeCode = c.typeCode;
      source.flags = c.flags;
    }
    CurveRecord target;
    // Every field starts with a value that neither case expects, so one the assignment forgets is
    // caught. The default case also shows that a filled target is emptied.
    target.polygonId = PolygonId{0x1111};
    Fill(target.points, {1, 2, 3});
    target.surfaceName = grass;
    target.typeCode = 0x46414345u;  // FACE
    target.flags = 1;
    EXPECT_TRUE(Assign(target, source)) << c.name;
    ExpectFields(target, c, "the target");
    // Two empty lists both hold null, so their pointers may be equal.
    if (!c.ids.empty()) {
      EXPECT_NE(target.points.ids, source.points.ids) << c.name;
    }
    // An assignment that freed the target's array before copying would lose the IDs here.
    EXPECT_TRUE(Assign(target, target)) << c.name;
    ExpectFields(target, c, "the target assigned to itself");
  }
}

}  // namespace
}  // namespace curvetally
