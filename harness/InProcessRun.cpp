#include "harness/InProcessRun.h"

#include "curves/CurveQueue.h"
#include "measure/CollectAndMeasure.h"
#include "module/Activation.h"

namespace curvetally::harness {
namespace {

// What one run takes in and hands back, through the server data the host
// passes to the activation.
struct InProcessRun {
  const MeasurePath* path;
  MeasureResult result;
};

// The run's measurement, kept where the command shows it.
MeasureResult MeasureAndKeep(void* data) {
  InProcessRun& run = *static_cast<InProcessRun*>(data);
  const MeasurePath& path = *run.path;
  if (path.curves == nullptr) {
    run.result = CollectAndMeasure(path.kernel != nullptr ? path.kernel : ChosenKernel());
  } else {
    const MeasureFault fault = CollectSelectedCurves();
    run.result = fault != MeasureFault::none ? MeasureResult{0.0, fault} : path.curves(CurveQueue);
  }
  return run.result;
}

// The command's activation with the run's measurement in place of its own.
std::int32_t CT_HOSTCALL ActivateMeasuring(std::int32_t version, HostGlobalFunction lookup, void* local,
                                           void* serverData) {
  return RunActivation(version, lookup, local, {MeasureAndKeep, serverData});
}

}  // namespace

MeasureResult MeasureInProcess(host::SimHost& host, const MeasurePath& path) {
  InProcessRun run{&path, {0.0, MeasureFault::editRefused}};
  host.Activate(ActivateMeasuring, &run);
  return run.result;
}

MeasurePath KernelPath(BatchKernel kernel) {
  MeasurePath path;
  path.kernel = kernel;
  return path;
}

}  // namespace curvetally::harness
