// Two loops that time one unit each, over a lane type (measure/Lanes.h),
// included only by the per-instruction-set bench sources: square roots
// alone, and the multiplications and additions of a chord alone, each in
// enough independent chains that the unit's throughput, not an
// instruction's latency, sets the pace.
#pragma once

#include "measure/Lanes.h"

namespace curvetally::bench {

// Independent chains, each a value the loop carries from one pass to the
// next: more than four arithmetic units of latency 3 can serve (12), and
// enough for a root unit whose latency is up to eight times its throughput. In the 32-bit
// build, with 8 vector registers, the arithmetic chains spill: read the
// units' figures from the 64-bit build.
constexpr int kRootChains = 8;
constexpr int kArithmeticChains = 14;

// kRootChains square roots a pass. Each chain is x = sqrt(x + 1.5), which
// settles near 1.88: every root is of an ordinary number. The one addition
// a root runs on another unit and is not what is timed.
template <class Lanes>
void RootsLoop(double* out, int passes) {
  using V = typename Lanes::V;
  V x[kRootChains];
  for (int k = 0; k < kRootChains; ++k) x[k] = Lanes::Splat(2.0 + k);
  const V offset = Lanes::Splat(1.5);
  for (int pass = 0; pass < passes; ++pass) {
    for (int k = 0; k < kRootChains; ++k) x[k] = Lanes::Sqrt(Lanes::Add(x[k], offset));
  }
  V all = x[0];
  for (int k = 1; k < kRootChains; ++k) all = Lanes::Add(all, x[k]);
  Lanes::Store(out, all);
}

// 2 * kArithmeticChains operations a pass, half multiplications and half
// additions, as a chord's 30 are: each chain is x = x * 0.5 + 1, which
// settles at 2 (and starts above it, so that no chain is constant).
template <class Lanes>
void ArithmeticLoop(double* out, int passes) {
  using V = typename Lanes::V;
  V x[kArithmeticChains];
  for (int k = 0; k < kArithmeticChains; ++k) x[k] = Lanes::Splat(3.0 + k);
  const V half = Lanes::Splat(0.5), one = Lanes::Splat(1.0);
  for (int pass = 0; pass < passes; ++pass) {
    for (int k = 0; k < kArithmeticChains; ++k) x[k] = Lanes::Add(Lanes::Mul(x[k], half), one);
  }
  V all = x[0];
  for (int k = 1; k < kArithmeticChains; ++k) all = Lanes::Add(all, x[k]);
  Lanes::Store(out, all);
}

}  // namespace curvetally::bench
