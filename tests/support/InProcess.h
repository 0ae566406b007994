// Helpers for tests that run the command in-process against the simulated
// host: scenes built from point lists, and the measured total as a double.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Scene.h"
#include "host/SimHost.h"
#include "measure/Measurement.h"
#include "measure/Report.h"
#include "measure/Vec3.h"
#include "harness/InProcessRun.h"

namespace curvetally::testing {

// The harness's in-process runner, beside the overload below that serves a
// scene.
using harness::KernelPath;
using harness::MeasureInProcess;
using harness::MeasurePath;

struct CurveSpec {
  std::vector<Vec3> points;
  std::uint32_t flags = kPolygonSelected;
};

// One selected layer, one point per listed position (repeats included).
host::Scene SceneOf(const std::vector<CurveSpec>& curves);

// MeasureInProcess on a host of its own serving `scene`.
MeasureResult MeasureInProcess(const host::Scene& scene, const MeasurePath& path = {});

std::vector<std::string> TraceOf(const host::SimHost& host);

// What one activation returned and showed: the result, how many info
// messages, and the last of them.
struct ShownRun {
  std::int32_t result = -1;
  std::int32_t messages = 0;
  std::string title;
  std::string text;
  std::string escaped;  // an exception that left the activation (ActivateCatching), if one did
};

// Activates `host` once, with its earlier messages cleared; an exception
// leaving the command is caught and kept in `escaped`.
ShownRun ActivateAndRecord(host::SimHost& host, ActivateFunction activate);

// "result R", then "|TITLE|TEXT" of the last message shown and "(and N more)"
// when there were more, and " (exception: WHAT)" when one left the command:
// for comparisons and failure reports.
std::string Describe(const ShownRun& run);
// Describe of a run that returned 0 and showed one report with `text`.
std::string DescribeReport(const std::string& text);

}  // namespace curvetally::testing
