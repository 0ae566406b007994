// The batch kernel, written once over a lane type (measure/Lanes.h). Each
// lane does exactly the scalar operations in the scalar order: the sample
// sums chained left to right, the squares added z first, a correctly rounded
// square root, and the chords added in step order.
// Included only by the per-instruction-set kernel sources, each compiled for
// its own target. Those sources call nothing inline from other headers but
// the lane types, which have internal linkage: the linker could otherwise
// keep their AVX-compiled copy of a shared inline function for every caller,
// and older processors would fault (a test checks their objects for such
// symbols).
#pragma once

#include <cmath>

#include "measure/Kernels.h"
#include "measure/Lanes.h"

namespace curvetally {

namespace {

// How the step loop is laid out; every layout gives the same bits. Chosen
// by paired benchmark runs in both the 64-bit build and the 32-bit DLL
// (bench/README.md).
//
// How many chords' squares are formed before the oldest one's root is
// taken: the roots then overlap the later chords' arithmetic instead of
// holding it up. The chord sum is still added in step order.
// Same with `kRootDepth = 0`: every depth takes each chord's root and adds
// the chords in step order, the same bits (the corpus runs every kernel).
constexpr int kRootDepth = 4;
// Steps in one pass of the step loop, which the compiler lays out one after
// the other.
// Same with `kUnroll = 3`: every step is still taken once, in order, the
// same bits.
constexpr int kUnroll = 4;
// The passes take every step after the first kRootDepth, none left over for
// a loop of single steps.
static_assert((kStepsPerSegment - kRootDepth) % kUnroll == 0, "the step loop's passes must take every step");

// The 32-bit build has 8 vector registers, one short of what a chord holds
// at its peak. There the previous sample's x waits in memory, which leaves
// the registers to the chord sum, the previous y and z, the three
// coordinates being formed, one weight and one product (otherwise the
// compiler spills the chord sum, and each step waits on its store); and
// each weight is spread where it is used even where that costs a shuffle
// (SSE2), since a weight read from a table of spread weights is read again
// for each coordinate. With 16 registers or more, SSE2 reads the table.
#if defined(__i386__)
constexpr bool kEightRegisters = true;
#else
// Same with `kEightRegisters = true`: where the previous x waits and
// whether the weights come from a table only lay out the loop: the same
// values reach the same operations, the same bits.
constexpr bool kEightRegisters = false;
#endif

// The previous x's type: a volatile object is one the compiler keeps in
// memory. Lane types that cannot be assigned as one (the tests' portable
// lanes) keep it with the rest.
template <class Lanes, bool InMemory>
struct PreviousXOf {
  using Type = typename Lanes::V;
};
template <class Lanes>
requires requires(volatile typename Lanes::V& home, const typename Lanes::V& value) { home = value; }
struct PreviousXOf<Lanes, true> {  // Same with `false`: see kEightRegisters.
  using Type = volatile typename Lanes::V;
};

}  // namespace

template <class Lanes>
void MeasureBatchLanes(SegmentBatch& batch, const WeightTable& weights) {
  using V = typename Lanes::V;
  // The four terms of a sample, each a batch column per coordinate and its
  // weight: p0 h1, p1 h2, t0 h3, t1 h4.
  using Column = double(SegmentBatch::*)[SegmentBatch::kCapacity];
  using Weights = double(WeightTable::*)[kStepsPerSegment + 1];
  // Same with `kColumns[5][3]` or `kColumns[4][4]`: one row or column more
  // than is read.
  static constexpr Column kColumns[4][3] = {{&SegmentBatch::p0x, &SegmentBatch::p0y, &SegmentBatch::p0z},
                                            {&SegmentBatch::p1x, &SegmentBatch::p1y, &SegmentBatch::p1z},
                                            {&SegmentBatch::t0x, &SegmentBatch::t0y, &SegmentBatch::t0z},
                                            {&SegmentBatch::t1x, &SegmentBatch::t1y, &SegmentBatch::t1z}};
  // Same with `kWeights[5]`: one entry more than is read.
  static constexpr Weights kWeights[4] = {&WeightTable::h1, &WeightTable::h2, &WeightTable::h3, &WeightTable::h4};
  using PreviousX = typename PreviousXOf<Lanes, kEightRegisters>::Type;
  // The weights spread across the lanes: at each use, or once a batch into a
  // table on the stack.
  // Same with `kSplatIsShuffle || !kEightRegisters`: spread once a batch or
  // at each use, the same values reach the same operations, the same bits.
  constexpr bool kTable = Lanes::kSplatIsShuffle && !kEightRegisters;
  // Same with `kStepsPerSegment + 2`, `+ 1 : 2`, `[5]` or `+ 1 : 0`: a row or
  // column more than is read; and the one-row table of lanes that spread at
  // each use is never read or written, so none at all is the same.
  [[maybe_unused]] V spread[kTable ? kStepsPerSegment + 1 : 1][4];
  if constexpr (kTable) {
    for (int step = 0; step <= kStepsPerSegment; ++step) {
      for (int k = 0; k < 4; ++k) spread[step][k] = Lanes::Splat((weights.*kWeights[k])[step]);
    }
  }
  const auto weight = [&](int k, int step) {
    if constexpr (kTable)
      return spread[step][k];
    else
      return Lanes::Splat((weights.*kWeights[k])[step]);
  };
  for (int base = 0; base < batch.count; base += Lanes::kWidth) {
    // The sample at `step`, ((p0 h1 + p1 h2) + t0 h3) + t1 h4 in each
    // coordinate, formed term by term: each weight spread once and used at
    // once on x, y and z, so that one weight and one product are all that
    // live beside the three coordinates being formed.
    struct Sample {
      V x, y, z;
    };
    const auto sample = [&](int step) {
      const auto column = [&](int k, int axis) { return Lanes::Load((batch.*kColumns[k][axis]) + base); };
      V w = weight(0, step);
      Sample c{Lanes::Mul(column(0, 0), w), Lanes::Mul(column(0, 1), w), Lanes::Mul(column(0, 2), w)};
      for (int k = 1; k < 4; ++k) {
        w = weight(k, step);
        c.x = Lanes::Add(c.x, Lanes::Mul(column(k, 0), w));
        c.y = Lanes::Add(c.y, Lanes::Mul(column(k, 1), w));
        c.z = Lanes::Add(c.z, Lanes::Mul(column(k, 2), w));
      }
      return c;
    };
    const Sample first = sample(0);
    V previousY = first.y, previousZ = first.z;
    PreviousX previousX = first.x;
    // The chord's sum of squares from the previous sample to the one at
    // `step`, which then becomes the previous sample.
    const auto squares = [&](int step) {
      const Sample c = sample(step);
      V d = Lanes::Sub(previousZ, c.z);
      previousZ = c.z;
      const V zz = Lanes::Mul(d, d);
      d = Lanes::Sub(previousY, c.y);
      previousY = c.y;
      const V yy = Lanes::Mul(d, d);
      d = Lanes::Sub(previousX, c.x);
      previousX = c.x;
      return Lanes::Add(Lanes::Add(zz, yy), Lanes::Mul(d, d));
    };
    // Squares waiting for their roots, oldest first.
    // Same with `kRootDepth + 2`: one more than is read.
    V waiting[kRootDepth + 1];
    // Same with `int step = 0`: the extra step 0 squares the first sample
    // against itself (zero, and the previous sample stays the first) into
    // the slot before the array: an out-of-bounds store that nothing reads,
    // which GCC drops with the array kept in registers in every build the
    // module ships (native, the DLL, and the sanitizer build, where the
    // sweep's --sanitize pass did not see it either). Undefined, but not
    // observable in any build of this compiler.
    for (int step = 1; step <= kRootDepth; ++step) waiting[step - 1] = squares(step);
    V sum = Lanes::Splat(0.0);
    const auto advance = [&](int step) {
      waiting[kRootDepth] = squares(step);
      sum = Lanes::Add(Lanes::Sqrt(waiting[0]), sum);
      for (int k = 0; k < kRootDepth; ++k) waiting[k] = waiting[k + 1];
    };
    // Same with `kUnroll - 2`: the passes start at 5, 9, ..., 97 either way.
    for (int step = kRootDepth + 1; step + kUnroll - 1 <= kStepsPerSegment; step += kUnroll) {
#pragma GCC unroll kUnroll
      for (int k = 0; k < kUnroll; ++k) advance(step + k);
    }
    for (int k = 0; k < kRootDepth; ++k) sum = Lanes::Add(Lanes::Sqrt(waiting[k]), sum);
    Lanes::Store(batch.length + base, sum);
  }
  // A chord whose sum of squares overflowed is measured again the wide way.
  // Same with `k <= batch.count`: the one more entry lies past the batch's
  // segments: a lane's length nothing reads, or in a full batch the bytes of
  // the count, whose low word 256 is never that of HUGE_VAL; a second
  // measure of it is never read.
  for (int k = 0; k < batch.count; ++k) {
    if (batch.length[k] == HUGE_VAL) {
      batch.length[k] = SegmentLengthScalar(
          {batch.p0x[k], batch.p0y[k], batch.p0z[k]}, {batch.p1x[k], batch.p1y[k], batch.p1z[k]},
          {batch.t0x[k], batch.t0y[k], batch.t0z[k]}, {batch.t1x[k], batch.t1y[k], batch.t1z[k]}, weights);
    }
  }
}

}  // namespace curvetally
