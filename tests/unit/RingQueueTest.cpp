#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "curves/CurveQueue.h"
#include "curves/CurveRecord.h"
#include "curves/RingQueue.h"

namespace curvetally {
namespace {

// An element that counts how many exist, to see every slot destroyed.
struct Counted {
  static inline int alive = 0;
  int value = -1;
  Counted() { ++alive; }
  Counted(const Counted&) = delete;
  ~Counted() { --alive; }
};
bool Assign(Counted& target, const Counted& source) {
  target.value = source.value;
  return true;
}

void AppendValues(RingQueue<Counted>& queue, int from, int to) {
  for (int v = from; v < to; ++v) {
    Counted c;
    c.value = v;
    ASSERT_TRUE(queue.Append(c));
  }
}

std::vector<int> Values(const RingQueue<Counted>& queue) {
  std::vector<int> values;
  for (int i = 0; i < queue.Size(); ++i) values.push_back(queue.At(i).value);
  return values;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> values;
  for (int v = from; v < to; ++v) values.push_back(v);
  return values;
}

TEST(RingQueue, FreshQueueHasFifteenDefaultSlots) {
  const RingQueue<Counted> queue(kCurveQueueInitialCapacity);
  EXPECT_EQ(queue.capacity, 15);
  EXPECT_EQ(queue.count, 0);
  EXPECT_EQ(queue.head, 0);
  EXPECT_EQ(Counted::alive, 15);
  for (int s = 0; s < 15; ++s) EXPECT_EQ(queue.elements[s].value, -1);
}

// Growth copies the elements in order into a new array from its first slot.
TEST(RingQueue, GrowsOnTheFifteenthAndThirtiethAppend) {
  RingQueue<Counted> queue(15);
  AppendValues(queue, 0, 14);
  EXPECT_EQ(queue.capacity, 15);
  AppendValues(queue, 14, 15);
  EXPECT_EQ(queue.capacity, 30);
  EXPECT_EQ(queue.head, 0);
  EXPECT_EQ(queue.count, 15);
  EXPECT_EQ(Values(queue), Range(0, 15));
  AppendValues(queue, 15, 29);
  EXPECT_EQ(queue.capacity, 30);
  AppendValues(queue, 29, 30);
  EXPECT_EQ(queue.capacity, 60);
  EXPECT_EQ(Values(queue), Range(0, 30));
  EXPECT_EQ(Counted::alive, 60);  // the released arrays' slots are all gone
}

// The state a failed allocation at construction leaves: the first append
// makes 2 slots, the next growth 4.
TEST(RingQueue, AQueueWithNoSlotsGrowsToTwoAtTheFirstAppend) {
  RingQueue<Counted> queue(0);
  EXPECT_EQ(queue.capacity, 0);
  AppendValues(queue, 0, 1);
  EXPECT_EQ(queue.capacity, 2);
  EXPECT_EQ(Counted::alive, 2);
  AppendValues(queue, 1, 3);
  EXPECT_EQ(queue.capacity, 4);
  EXPECT_EQ(Counted::alive, 4);
  EXPECT_EQ(Values(queue), Range(0, 3));
}

// Past what 16 bits count, every slot is constructed: at construction, and
// in the growth from 15 doubled 12 times to 15 doubled 13 times (122880).
TEST(RingQueue, SlotsPastSixteenBits) {
  {
    const RingQueue<Counted> queue(65536 + 300);
    EXPECT_EQ(queue.capacity, 65836);
    EXPECT_EQ(Counted::alive, 65836);
  }
  RingQueue<Counted> queue(15);
  AppendValues(queue, 0, 61439);
  EXPECT_EQ(queue.capacity, 61440);
  AppendValues(queue, 61439, 61440);
  EXPECT_EQ(queue.capacity, 122880);
  EXPECT_EQ(Counted::alive, 122880);
  EXPECT_EQ(Values(queue), Range(0, 61440));
}

TEST(RingQueue, ClearKeepsSlotsAndTheNextAppendOverwritesSlotHead) {
  RingQueue<Counted> queue(15);
  AppendValues(queue, 0, 20);
  queue.Clear();
  EXPECT_EQ(queue.Size(), 0);
  EXPECT_EQ(queue.capacity, 30);
  EXPECT_EQ(queue.elements[5].value, 5);  // stale, not destroyed
  AppendValues(queue, 100, 102);
  EXPECT_EQ(Values(queue), (std::vector<int>{100, 101}));
  EXPECT_EQ(queue.elements[2].value, 2);
  queue.Clear();
  queue.Clear();
  EXPECT_EQ(queue.capacity, 30);
}

TEST(RingQueue, DestructionDestroysEverySlot) {
  {
    RingQueue<Counted> queue(15);
    AppendValues(queue, 0, 40);
    queue.Clear();
    EXPECT_EQ(Counted::alive, 60);
  }
  EXPECT_EQ(Counted::alive, 0);
}

TEST(RingQueue, RecordsOfAGrownQueueOwnTheirPointIds) {
  RingQueue<CurveRecord> queue(15);
  std::vector<PointId*> before;
  for (std::uintptr_t k = 0; k < 14; ++k) {
    CurveRecord record;
    const PointId ids[] = {PointId{k}, PointId{k + 1}};
    ASSERT_TRUE(CopyPointIds(record.points, ids, 2));
    ASSERT_TRUE(queue.Append(record));
    EXPECT_NE(queue.At(static_cast<int>(k)).points.ids, record.points.ids);
    before.push_back(queue.At(static_cast<int>(k)).points.ids);
  }
  CurveRecord last;
  ASSERT_TRUE(queue.Append(last));
  for (int k = 0; k < 14; ++k) {
    const CurveRecord& record = queue.At(k);
    EXPECT_NE(record.points.ids, before[static_cast<std::size_t>(k)]);
    ASSERT_EQ(record.points.count, 2);
    EXPECT_EQ(record.points.ids[0], PointId(k));
    EXPECT_EQ(record.points.ids[1], PointId(k + 1));
  }
}

// An element whose slot arrays and copies fail when told, through its own
// nothrow array allocation and its Assign.
struct Refusing {
  static inline bool refuseArrays = false;
  static inline int failingCopy = -1;  // which copy from now fails, from 0, the only one; -1: none
  static inline int liveArrays = 0;
  int value = -1;
  static void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (refuseArrays) return nullptr;
    ++liveArrays;
    return ::operator new[](size, std::nothrow);
  }
  static void operator delete[](void* p) noexcept {
    if (p != nullptr) --liveArrays;
    ::operator delete[](p);
  }
};
bool Assign(Refusing& target, const Refusing& source) {
  if (Refusing::failingCopy >= 0 && Refusing::failingCopy-- == 0) return false;
  target.value = source.value;
  return true;
}

struct FailureCase {
  const char* name;
  bool refuseArrays;
  int failingCopy;
  int appended;  // before the failing append
};

// A failed append reports false and leaves the queue as it was, holding no
// array beyond its own; the next one that can allocate succeeds.
TEST(RingQueue, AFailedAppendLeavesTheQueueAsItWas) {
  const FailureCase cases[] = {
      {"a fresh queue's array refused", true, -1, -1},
      {"the growth's array refused", true, -1, 14},
      {"the growth's first copy failing", false, 0, 14},
      {"the growth's last copy failing", false, 13, 14},
      {"the store failing", false, 0, 3},
  };
  for (const FailureCase& c : cases) {
    Refusing::refuseArrays = c.appended < 0 && c.refuseArrays;
    {
      RingQueue<Refusing> queue(15);
      const int expectedCapacity = c.appended < 0 ? 0 : 15;
      for (int v = 0; v < c.appended; ++v) {
        Refusing r;
        r.value = v;
        ASSERT_TRUE(queue.Append(r)) << c.name;
      }
      Refusing::refuseArrays = c.refuseArrays;
      Refusing::failingCopy = c.failingCopy;
      Refusing* const before = queue.elements;
      Refusing next;
      next.value = 99;
      EXPECT_FALSE(queue.Append(next)) << c.name;
      EXPECT_EQ(queue.elements, before) << c.name;
      EXPECT_EQ(queue.capacity, expectedCapacity) << c.name;
      EXPECT_EQ(queue.count, std::max(c.appended, 0)) << c.name;
      EXPECT_EQ(Refusing::liveArrays, c.appended < 0 ? 0 : 1) << c.name;
      for (int i = 0; i < queue.Size(); ++i) EXPECT_EQ(queue.At(i).value, i) << c.name;
      Refusing::refuseArrays = false;
      EXPECT_TRUE(queue.Append(next)) << c.name;
      EXPECT_EQ(queue.At(queue.Size() - 1).value, 99) << c.name;
    }
    EXPECT_EQ(Refusing::liveArrays, 0) << c.name;
  }
}

}  // namespace
}  // namespace curvetally
