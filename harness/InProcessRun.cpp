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

MeasureResult MeasureOpenEdit(const MeasurePath& path) {
  if (path.curves == nullptr) return CollectAndMeasure(path.kernel != nullptr ? path.kernel : ChosenKernel());
  const MeasureFault fault = CollectSelectedCurves();
  return fault != MeasureFault::none ? MeasureResult{0.0, fault} : path.curves(CurveQueue);
}

// ActivateCommand's steps, with the result kept instead of shown.
std::int32_t CT_HOSTCALL ActivateKeepingResult(std::int32_t version, HostGlobalFunction lookup, void* local,
                                               void* serverData) {
  InProcessRun& run = *static_cast<InProcessRun*>(serverData);
  std::int32_t result = kActivationDone;
  if (!StartActivation(version, lookup, local, result)) return result;
  if (BeginActivationEdit()) run.result = MeasureOpenEdit(*run.path);
  EndActivationEdit();
  return kActivationDone;
}

}  // namespace

MeasureResult MeasureInProcess(host::SimHost& host, const MeasurePath& path) {
  InProcessRun run{&path, {0.0, MeasureFault::editRefused}};
  host.Activate(ActivateKeepingResult, &run);
  return run.result;
}

MeasurePath KernelPath(BatchKernel kernel) {
  MeasurePath path;
  path.kernel = kernel;
  return path;
}

}  // namespace curvetally::harness
