/*
 * Generates random-walk curves as a host scene, predicts how many segments they measure, and packs
 * a scene's segments into batches for timing kernels directly. The count and the batches both take
 * their limits from MeasuredSegments, so they agree on which segments the flags leave in.
 */
#include "bench/SyntheticScenes.h"

#include <random>

#include "measure/SegmentRange.h"
#include "module/HostInterface.h"

namespace curvetally::bench {

host::Scene BuildScene(const SceneShape& shape) {
  host::Scene scene;
  scene.layers.push_back({1, true});
  const auto total = static_cast<std::size_t>(shape.curves) * static_cast<std::size_t>(shape.pointsPerCurve);
  scene.points.reserve(total);
  scene.polygons.reserve(static_cast<std::size_t>(shape.curves));
  // Reseeded on each call, so with one standard library equal shapes give equal scenes.
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> step(-1.0, 1.0);
  for (std::int32_t c = 0; c < shape.curves; ++c) {
    host::ScenePolygon polygon{static_cast<std::uint32_t>(c + 1), kCurveTypeCode, shape.flags, "Default", 0, {}};
    polygon.points.reserve(static_cast<std::size_t>(shape.pointsPerCurve));
    double x = 100.0 * step(random);
    double y = 100.0 * step(random);
    double z = 100.0 * step(random);
    for (std::int32_t p = 0; p < shape.pointsPerCurve; ++p) {
      // Taken before the push, while size() is still the new point's index. Indices start at 0 and
      // point IDs at 1, so the scene's first point has index 0 and ID 1.
      polygon.points.push_back(static_cast<std::uint32_t>(scene.points.size()));
      scene.points.push_back({static_cast<std::uint32_t>(scene.points.size() + 1), {x, y, z}});
      x += step(random);
      y += step(random);
      z += step(random);
    }
    scene.polygons.push_back(std::move(polygon));
  }
  return scene;
}

std::int64_t MeasuredSegmentCount(const SceneShape& shape) {
  const SegmentRange range = MeasuredSegments(shape.pointsPerCurve, shape.flags);
  // Widened before multiplying, so many long curves don't overflow 32 bits; an empty or reversed
  // range counts as 0.
  return range.end > range.first ? std::int64_t{range.end - range.first} * shape.curves : 0;
}

std::vector<SegmentBatch> SegmentBatches(const host::Scene& scene, int count) {
  std::vector<SegmentBatch> batches(static_cast<std::size_t>(count));
  std::size_t filled = 0;
  for (const host::ScenePolygon& polygon : scene.polygons) {
    std::vector<Vec3> p;
    for (const std::uint32_t index : polygon.points) {
      const auto& position = scene.points[index].position;
      p.push_back({position[0], position[1], position[2]});
    }
    const auto n = static_cast<std::int32_t>(p.size());
    const SegmentRange range = MeasuredSegments(n, polygon.flags);
    for (std::int32_t j = range.first; j < range.end; ++j) {
      // Checked before adding, so nothing is written past the last batch; a count of 0 returns
      // here at the first segment.
      if (filled == batches.size()) return batches;
      AddCurveSegment(batches[filled], p.data(), n, j);
      if (batches[filled].count == SegmentBatch::kCapacity) ++filled;
    }
  }
  // Reached when the scene runs out first. The partly filled batch is dropped: segments for two
  // and a half batches with a count of 4 give 2. Batches run on across curves, so a short curve
  // leaves no gap.
  batches.resize(filled);
  return batches;
}

}  // namespace curvetally::bench
