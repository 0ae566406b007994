// The floor's loop over a lane type (measure/Lanes.h), included only by the
// per-instruction-set floor sources. Per lane and step: one square root of
// a positive number that changes from step to step, and the chord sum.
// Beside it, the shipped kernel's own loop with each square root left out.
#pragma once

#include "measure/LaneKernel.h"
#include "measure/Lanes.h"
#include "measure/SegmentBatch.h"
#include "measure/WeightTable.h"

namespace curvetally::bench {

template <class Lanes>
void MeasureFloorLanes(SegmentBatch& batch, const WeightTable& weights) {
  using V = typename Lanes::V;
  for (int base = 0; base < batch.count; base += Lanes::kWidth) {
    const V x = Lanes::Load(batch.p1x + base);
    const V positive = Lanes::Add(Lanes::Mul(x, x), Lanes::Splat(1.0));
    V sum = Lanes::Splat(0.0);
    for (int step = 1; step <= kStepsPerSegment; ++step)
      sum = Lanes::Add(Lanes::Sqrt(Lanes::Mul(positive, Lanes::Splat(weights.h2[step]))), sum);
    Lanes::Store(batch.length + base, sum);
  }
}

// Every operation of the kernel but the square roots, in the kernel's
// order: what the kernel's other arithmetic alone costs. Its lengths are
// sums of squared chords.
template <class Lanes>
struct WithoutRoots : Lanes {
  static typename Lanes::V Sqrt(typename Lanes::V a) { return a; }
};

template <class Lanes>
void MeasureWithoutRootsLanes(SegmentBatch& batch, const WeightTable& weights) {
  MeasureBatchLanes<WithoutRoots<Lanes>>(batch, weights);
}

}  // namespace curvetally::bench
