// Scenes built in memory for the benchmarks: many curves of one shape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Scene.h"
#include "measure/SegmentBatch.h"

namespace curvetally::bench {

struct SceneShape {
  std::string name;
  std::int32_t curves;
  std::int32_t pointsPerCurve;
  std::uint32_t flags;  // selection bit included
};

// Points wander randomly (fixed seed), each curve through points of its own.
host::Scene BuildScene(const SceneShape& shape);

// Segments a shape's curves measure.
std::int64_t MeasuredSegmentCount(const SceneShape& shape);

// The first `count` full batches of the scene's measured segments, with their
// tangents, as the shipped measurement fills them.
std::vector<SegmentBatch> SegmentBatches(const host::Scene& scene, int count);

}  // namespace curvetally::bench
