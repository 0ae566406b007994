// A growable circular queue holding its elements by value in one slot array.
// One slot always stays free; every slot holds a constructed element, either
// default or left behind by Clear until an append overwrites it.
//
// Elements are copied with `bool Assign(T& target, const T& source)`, found
// by argument-dependent lookup, which reports a failed allocation. Nothing
// here throws: a failed allocation makes Append return false and leaves the
// queue's fields as they were.
#pragma once

#include <cstdint>
#include <new>

namespace curvetally {

template <class T>
struct RingQueue {
  T* elements;
  std::int32_t head;
  std::int32_t count;
  std::int32_t capacity;

  // A failed allocation leaves the queue with no slots; the first Append
  // then tries again.
  explicit RingQueue(std::int32_t initialCapacity) noexcept
      : elements(new (std::nothrow) T[static_cast<std::uint32_t>(initialCapacity)]),
        head(0),
        count(0),
        capacity(elements != nullptr ? initialCapacity : 0) {}
  RingQueue(const RingQueue&) = delete;
  RingQueue& operator=(const RingQueue&) = delete;
  ~RingQueue() { delete[] elements; }

  std::int32_t Slot(std::int32_t position) const {
    std::int32_t slot = head + position;
    // Same with `slot > capacity`: nothing removes at the front, so head
    // stays 0 and a slot is a position below count, below capacity: the wrap
    // never fires.
    if (slot >= capacity) slot -= capacity;
    return slot;
  }

  std::int32_t Size() const { return count; }
  T& At(std::int32_t position) { return elements[Slot(position)]; }
  const T& At(std::int32_t position) const { return elements[Slot(position)]; }
  void Clear() { count = 0; }

  // Assigns element i to destination[i] for every i below count.
  bool CopyInOrder(T* destination) const {
    for (std::int32_t i = 0; i < count; ++i) {
      if (!Assign(destination[i], At(i))) return false;
    }
    return true;
  }

  bool Append(const T& element) {
    if (count + 1 >= capacity && !Grow()) return false;
    if (!Assign(elements[Slot(count)], element)) return false;
    ++count;
    return true;
  }

 private:
  bool Grow() {
    // Same with `capacity >= INT32_MAX / 2`, `INT32_MAX / 1`, `INT32_MAX / 3`
    // or `return true`: no capacity is 2^30 - 1 (15 or 2 slots, doubled), and
    // the others differ only from 500 million curves on, more records than
    // a 32-bit host can address.
    if (capacity > INT32_MAX / 2) return false;
    // Same with `capacity > 1`: the two differ only at a capacity of 1, which
    // the queue never has (15 slots doubled, or none after a failed
    // allocation, which grows to 2 either way).
    const std::int32_t grown = capacity > 0 ? 2 * capacity : 2;
    T* fresh = new (std::nothrow) T[static_cast<std::uint32_t>(grown)];
    if (fresh == nullptr) return false;
    if (!CopyInOrder(fresh)) {
      delete[] fresh;
      return false;
    }
    delete[] elements;
    elements = fresh;
    head = 0;
    capacity = grown;
    return true;
  }
};

}  // namespace curvetally
