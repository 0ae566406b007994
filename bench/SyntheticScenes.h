// Scenes built in memory for the benchmarks: many curves of one shape.
#pragma once

#include <cstdint>
#include <string>

#include "host/Scene.h"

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

}  // namespace curvetally::bench
