// Helpers for tests that run the command in-process against the simulated
// host: scenes built from point lists, and the measured total as a double.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/Scene.h"
#include "curves/CurveRecord.h"
#include "curves/RingQueue.h"
#include "host/SimHost.h"
#include "measure/Measurement.h"
#include "measure/Vec3.h"

namespace curvetally::testing {

struct CurveSpec {
  std::vector<Vec3> points;
  std::uint32_t flags = kPolygonSelected;
};

// One selected layer, one point per listed position (repeats included).
host::Scene SceneOf(const std::vector<CurveSpec>& curves);

using MeasurePath = std::function<MeasureResult(const RingQueue<CurveRecord>&)>;

// Collects and measures as the command does, inside an edit of `host`,
// returning the total as the command would show it; by the shipped path
// unless another is given.
MeasureResult MeasureInProcess(host::SimHost& host, const MeasurePath& path = {});
MeasureResult MeasureInProcess(const host::Scene& scene, const MeasurePath& path = {});

std::vector<std::string> TraceOf(const host::SimHost& host);

}  // namespace curvetally::testing
