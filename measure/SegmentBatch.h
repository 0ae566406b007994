// Segments waiting to be measured together, one lane each: their two end
// points and two tangents, component by component, and the lengths the
// kernel writes back.
#pragma once

#include <cstdint>

#include "measure/Segment.h"
#include "measure/Vec3.h"

namespace curvetally {

struct alignas(64) SegmentBatch {
  static constexpr int kCapacity = 256;  // a multiple of every lane width
  double p0x[kCapacity], p0y[kCapacity], p0z[kCapacity];
  double p1x[kCapacity], p1y[kCapacity], p1z[kCapacity];
  double t0x[kCapacity], t0y[kCapacity], t0z[kCapacity];
  double t1x[kCapacity], t1y[kCapacity], t1z[kCapacity];
  double length[kCapacity];
  int count = 0;
};

inline void AddSegment(SegmentBatch& batch, const Vec3& p0, const Vec3& p1, const Vec3& t0, const Vec3& t1) {
  const int k = batch.count++;
  batch.p0x[k] = p0.x;
  batch.p0y[k] = p0.y;
  batch.p0z[k] = p0.z;
  batch.p1x[k] = p1.x;
  batch.p1y[k] = p1.y;
  batch.p1z[k] = p1.z;
  batch.t0x[k] = t0.x;
  batch.t0y[k] = t0.y;
  batch.t0z[k] = t0.z;
  batch.t1x[k] = t1.x;
  batch.t1y[k] = t1.y;
  batch.t1z[k] = t1.z;
}

// Adds segment j of a curve whose n points stand at p[0 .. n - 1], with its
// tangents from the points around it. Always inlined: it runs once a segment,
// and -O2 would otherwise leave it a call.
[[gnu::always_inline]] inline void AddCurveSegment(SegmentBatch& batch, const Vec3* p, std::int32_t n, std::int32_t j) {
  const TangentRule start = StartTangentRule(n, j);
  const TangentRule end = EndTangentRule(n, j);
  AddSegment(batch, p[j], p[j + 1], TangentFrom(start, p[start.from], p[start.to]),
             TangentFrom(end, p[end.from], p[end.to]));
}

}  // namespace curvetally
