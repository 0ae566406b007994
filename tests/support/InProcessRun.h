// The command's collection and a chosen measurement, run in-process against
// the simulated host, for tools and tests that need the total as a double
// rather than as the message's text.
#pragma once

#include <functional>

#include "curves/CurveRecord.h"
#include "curves/RingQueue.h"
#include "host/SimHost.h"
#include "measure/FastLength.h"
#include "measure/Measurement.h"

namespace curvetally::host {

using MeasurePath = std::function<MeasureResult(const RingQueue<CurveRecord>&)>;

// The module's own activation steps (RunActivation), with the report
// replaced by the result: checks the version, acquires the message service,
// binds, begins an edit, collects the selected curves and measures them by
// `path` (the shipped measurement when empty), then ends the edit. A run
// that ends before measuring gives editRefused.
MeasureResult MeasureInProcess(SimHost& host, const MeasurePath& path = {});

// The shipped measurement with `kernel` in place of the chosen one: how
// tests, tools and benchmarks force a kernel (the module itself reads no
// setting).
MeasurePath KernelPath(BatchKernel kernel);

}  // namespace curvetally::host
