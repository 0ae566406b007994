// Helpers for tests that run the command in-process against the simulated
// host: scenes built from point lists, and the measured total as a double.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/InProcessRun.h"
#include "host/Scene.h"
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

using host::MeasureInProcess;
using host::MeasurePath;

// MeasureInProcess on a host of its own serving `scene`.
MeasureResult MeasureInProcess(const host::Scene& scene, const MeasurePath& path = {});

std::vector<std::string> TraceOf(const host::SimHost& host);

}  // namespace curvetally::testing
