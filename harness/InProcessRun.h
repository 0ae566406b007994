// The command run in-process against the simulated host, for tools, tests
// and benchmarks that need the total as a double rather than as the
// message's text. It links the module's insides, so it lives in the harness
// that the tests and the benchmark share, not in host/.
#pragma once

#include "curves/CurveRecord.h"
#include "curves/RingQueue.h"
#include "host/SimHost.h"
#include "measure/Kernels.h"
#include "measure/Measurement.h"

namespace curvetally::harness {

// The measurement an in-process run takes of the selected curves: the
// shipped one with `kernel` (the chosen one when null), or, when `curves` is
// set, that measurement of the collected queue in its place (the reference).
struct MeasurePath {
  using Curves = MeasureResult (*)(const RingQueue<CurveRecord>& curves);
  MeasurePath() = default;
  // Implicit, so that a measurement such as MeasureCurvesReference stands for its path.
  MeasurePath(Curves measure) : curves(measure) {}

  BatchKernel kernel = nullptr;
  Curves curves = nullptr;
};

// One activation of the command on `host` (module/Activation.h's
// RunActivation), measuring by `path` and keeping the result where the
// command shows it; the host sees every call the command makes, the report
// included. A run that ends before measuring gives editRefused.
MeasureResult MeasureInProcess(host::SimHost& host, const MeasurePath& path = {});

// The shipped measurement with `kernel` in place of the chosen one: how
// tests, tools and benchmarks force a kernel (the module itself reads no
// setting).
MeasurePath KernelPath(BatchKernel kernel);

}  // namespace curvetally::harness
