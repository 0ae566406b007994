// The floor's loop over a lane type (measure/Lanes.h), included only by the
// per-instruction-set floor sources. Per lane and step: one square root of
// a positive number that changes from step to step, and the chord sum.
#pragma once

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

}  // namespace curvetally::bench
