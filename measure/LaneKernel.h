// The batch kernel, written once over a lane type (measure/Lanes.h). Each
// lane does exactly the scalar operations in the scalar order: the sample
// sums chained left to right, the squares added z first, a correctly rounded
// square root, and the chords added in step order. Included only by the
// per-instruction-set kernel sources, each compiled for its own target.
// Those sources call nothing inline from other headers but the lane types,
// which have internal linkage: the linker could otherwise keep their
// AVX-compiled copy of a shared inline function for every caller, and older
// processors would fault (a test checks their objects for such symbols).
#pragma once

#include <cmath>

#include "measure/Kernels.h"
#include "measure/Lanes.h"

namespace curvetally {

template <class Lanes>
void MeasureBatchLanes(SegmentBatch& batch, const WeightTable& weights) {
  using V = typename Lanes::V;
  struct Sample {
    V x, y, z;
  };
  for (int base = 0; base < batch.count; base += Lanes::kWidth) {
    const V p0x = Lanes::Load(batch.p0x + base), p0y = Lanes::Load(batch.p0y + base),
            p0z = Lanes::Load(batch.p0z + base);
    const V p1x = Lanes::Load(batch.p1x + base), p1y = Lanes::Load(batch.p1y + base),
            p1z = Lanes::Load(batch.p1z + base);
    const V t0x = Lanes::Load(batch.t0x + base), t0y = Lanes::Load(batch.t0y + base),
            t0z = Lanes::Load(batch.t0z + base);
    const V t1x = Lanes::Load(batch.t1x + base), t1y = Lanes::Load(batch.t1y + base),
            t1z = Lanes::Load(batch.t1z + base);
    const auto sample = [&](int step) {
      const V h1 = Lanes::Splat(weights.h1[step]), h2 = Lanes::Splat(weights.h2[step]);
      const V h3 = Lanes::Splat(weights.h3[step]), h4 = Lanes::Splat(weights.h4[step]);
      return Sample{Lanes::Add(Lanes::Add(Lanes::Add(Lanes::Mul(p0x, h1), Lanes::Mul(p1x, h2)), Lanes::Mul(t0x, h3)),
                               Lanes::Mul(t1x, h4)),
                    Lanes::Add(Lanes::Add(Lanes::Add(Lanes::Mul(p0y, h1), Lanes::Mul(p1y, h2)), Lanes::Mul(t0y, h3)),
                               Lanes::Mul(t1y, h4)),
                    Lanes::Add(Lanes::Add(Lanes::Add(Lanes::Mul(p0z, h1), Lanes::Mul(p1z, h2)), Lanes::Mul(t0z, h3)),
                               Lanes::Mul(t1z, h4))};
    };
    // The chord's sum of squares, from the earlier sample a to the later b.
    const auto squares = [](const Sample& a, const Sample& b) {
      const V dx = Lanes::Sub(a.x, b.x), dy = Lanes::Sub(a.y, b.y), dz = Lanes::Sub(a.z, b.z);
      V s = Lanes::Mul(dz, dz);
      s = Lanes::Add(s, Lanes::Mul(dy, dy));
      return Lanes::Add(s, Lanes::Mul(dx, dx));
    };
    // Software-pipelined, so that the other arithmetic does not wait on the
    // square roots: while chord `step`'s root is in flight, the squares of
    // chord step + 2 and the sample of step + 3 are formed. They don't
    // depend on the root; only the chord sum does, and it is still added in
    // step order. Of the depths tried, two steps ahead measured fastest;
    // deeper is no faster and spills.
    const Sample first = sample(0), second = sample(1);
    Sample later = sample(2);
    V squared = squares(first, second);      // chord `step`
    V squaredNext = squares(second, later);  // chord step + 1; `later` is sample step + 1
    Sample latest = sample(3);               // sample step + 2
    V sum = Lanes::Splat(0.0);
    for (int step = 1; step <= kStepsPerSegment - 3; ++step) {
      const V root = Lanes::Sqrt(squared);
      squared = squaredNext;
      squaredNext = squares(later, latest);
      later = latest;
      latest = sample(step + 3);
      sum = Lanes::Add(root, sum);
    }
    sum = Lanes::Add(Lanes::Sqrt(squared), sum);
    sum = Lanes::Add(Lanes::Sqrt(squaredNext), sum);
    sum = Lanes::Add(Lanes::Sqrt(squares(later, latest)), sum);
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

}  // namespace curvetally
