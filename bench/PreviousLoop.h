// The kernel's loop as it stood before the term-by-term order (commit
// 4e7fbb3), kept so that the benchmark times the shipped loop against it in
// the same rounds: a ratio between two runs moves more on a busy machine
// than the change it would measure. Same lanes, same bits.
#pragma once

#include <cmath>

#include "measure/Kernels.h"
#include "measure/Lanes.h"

namespace curvetally::bench {

namespace {

// Its layout: the squares of four chords formed before the oldest one's
// root is taken, four steps a pass.
constexpr int kRootDepth = 4;
constexpr int kUnroll = 4;

}  // namespace

template <class Lanes>
void MeasureBatchPreviousLanes(SegmentBatch& batch, const WeightTable& weights) {
  using V = typename Lanes::V;
  // The four terms of a sample, each a batch column per coordinate and its
  // weight: p0 h1, p1 h2, t0 h3, t1 h4.
  using Column = double(SegmentBatch::*)[SegmentBatch::kCapacity];
  using Weights = double(WeightTable::*)[kStepsPerSegment + 1];
  static constexpr Column kColumns[4][3] = {{&SegmentBatch::p0x, &SegmentBatch::p0y, &SegmentBatch::p0z},
                                            {&SegmentBatch::p1x, &SegmentBatch::p1y, &SegmentBatch::p1z},
                                            {&SegmentBatch::t0x, &SegmentBatch::t0y, &SegmentBatch::t0z},
                                            {&SegmentBatch::t1x, &SegmentBatch::t1y, &SegmentBatch::t1z}};
  static constexpr Weights kWeights[4] = {&WeightTable::h1, &WeightTable::h2, &WeightTable::h3, &WeightTable::h4};
  // The weights spread across the lanes. Where a spread is only a load, at
  // each use; where it also costs a shuffle (SSE2), once a batch into a
  // table on the stack: in paired runs the SSE2 kernel took 10% less time
  // so in the 64-bit build and 9% less in the DLL; AVX2 took more.
  [[maybe_unused]] V spread[Lanes::kSplatIsShuffle ? kStepsPerSegment + 1 : 1][4];
  if constexpr (Lanes::kSplatIsShuffle) {
    for (int step = 0; step <= kStepsPerSegment; ++step) {
      for (int k = 0; k < 4; ++k) spread[step][k] = Lanes::Splat((weights.*kWeights[k])[step]);
    }
  }
  const auto weight = [&](int k, int step) {
    if constexpr (Lanes::kSplatIsShuffle)
      return spread[step][k];
    else
      return Lanes::Splat((weights.*kWeights[k])[step]);
  };
  for (int base = 0; base < batch.count; base += Lanes::kWidth) {
    // One coordinate of the sample at `step`: ((p0 h1 + p1 h2) + t0 h3) + t1 h4.
    const auto coordinate = [&](int axis, int step) {
      const auto term = [&](int k) {
        return Lanes::Mul(Lanes::Load((batch.*kColumns[k][axis]) + base), weight(k, step));
      };
      return Lanes::Add(Lanes::Add(Lanes::Add(term(0), term(1)), term(2)), term(3));
    };
    // The chord's sum of squares from the previous sample to the one at
    // `step`, which then becomes the previous sample.
    V previous[3] = {coordinate(0, 0), coordinate(1, 0), coordinate(2, 0)};
    const auto squares = [&](int step) {
      const auto square = [&](int axis) {
        const V current = coordinate(axis, step);
        const V d = Lanes::Sub(previous[axis], current);
        previous[axis] = current;
        return Lanes::Mul(d, d);
      };
      V s = square(2);
      s = Lanes::Add(s, square(1));
      return Lanes::Add(s, square(0));
    };
    // Squares waiting for their roots, oldest first.
    V waiting[kRootDepth + 1];
    for (int step = 1; step <= kRootDepth; ++step) waiting[step - 1] = squares(step);
    V sum = Lanes::Splat(0.0);
    const auto advance = [&](int step) {
      waiting[kRootDepth] = squares(step);
      sum = Lanes::Add(Lanes::Sqrt(waiting[0]), sum);
      for (int k = 0; k < kRootDepth; ++k) waiting[k] = waiting[k + 1];
    };
    int step = kRootDepth + 1;
    for (; step + kUnroll - 1 <= kStepsPerSegment; step += kUnroll) {
#pragma GCC unroll kUnroll
      for (int k = 0; k < kUnroll; ++k) advance(step + k);
    }
    for (; step <= kStepsPerSegment; ++step) advance(step);
    for (int k = 0; k < kRootDepth; ++k) sum = Lanes::Add(Lanes::Sqrt(waiting[k]), sum);
    Lanes::Store(batch.length + base, sum);
  }
  // A chord whose sum of squares overflowed is measured again the wide way.
  for (int k = 0; k < batch.count; ++k) {
    if (batch.length[k] == HUGE_VAL) {
      batch.length[k] = SegmentLengthScalar(
          {batch.p0x[k], batch.p0y[k], batch.p0z[k]}, {batch.p1x[k], batch.p1y[k], batch.p1z[k]},
          {batch.t0x[k], batch.t0y[k], batch.t0z[k]}, {batch.t1x[k], batch.t1y[k], batch.t1z[k]}, weights);
    }
  }
}

}  // namespace curvetally::bench
