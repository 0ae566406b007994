// Helpers for tests that run the command in-process against the simulated
// host: scenes built from point lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harness/InProcessRun.h"
#include "host/Scene.h"
#include "host/SimHost.h"
#include "measure/Measurement.h"
#include "measure/Vec3.h"

namespace curvetally::testing {

using harness::KernelPath;
using harness::MeasurePath;

struct CurveSpec {
  std::vector<Vec3> points;
  std::uint32_t flags = kPolygonSelected;
};

// One selected layer, one point per listed position (repeats included).
host::Scene SceneOf(const std::vector<CurveSpec>& curves);

// The host's log as --trace lines.
std::vector<std::string> TraceOf(const host::SimHost& host);

}  // namespace curvetally::testing
