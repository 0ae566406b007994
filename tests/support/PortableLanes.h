// A lane type for the batch kernel's template (measure/LaneKernel.h) made of
// plain doubles, of any width: the template's loop runs at every vector
// width on any processor, so a change to it that shows only at the 512-bit
// width fails on a machine without AVX-512 too. Each operation is one
// rounded double operation a lane, as the vector instructions do it.
#pragma once

#include <cmath>

namespace curvetally::testing {
namespace {

template <int Width, bool SpreadOnce>
struct PortableLanes {
  struct V {
    double lane[Width];
  };
  static constexpr int kWidth = Width;
  // Whether the template spreads the weights into its table once a batch, as
  // it does for SSE2, or at each use, as for AVX2 and AVX-512.
  static constexpr bool kSplatIsShuffle = SpreadOnce;

  template <class Op>
  static V Each(Op op) {
    V v;
    for (int k = 0; k < Width; ++k) v.lane[k] = op(k);
    return v;
  }
  static V Load(const double* p) {
    return Each([&](int k) { return p[k]; });
  }
  static void Store(double* p, const V& v) {
    for (int k = 0; k < Width; ++k) p[k] = v.lane[k];
  }
  static V Splat(double d) {
    return Each([&](int) { return d; });
  }
  static V Add(const V& a, const V& b) {
    return Each([&](int k) { return a.lane[k] + b.lane[k]; });
  }
  static V Sub(const V& a, const V& b) {
    return Each([&](int k) { return a.lane[k] - b.lane[k]; });
  }
  static V Mul(const V& a, const V& b) {
    return Each([&](int k) { return a.lane[k] * b.lane[k]; });
  }
  static V Sqrt(const V& a) {
    return Each([&](int k) { return std::sqrt(a.lane[k]); });
  }
};

}  // namespace
}  // namespace curvetally::testing
