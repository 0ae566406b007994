/*
 * Runs a real activation but keeps the measurement as a value. MeasureInProcess and the activation
 * callback share the result and the chosen path through file-level variables, so runs must not
 * overlap.
 */
#include "tests/support/InProcessRun.h"

#include "curves/CurveQueue.h"
#include "measure/CollectAndMeasure.h"
#include "module/Activation.h"

namespace curvetally::host {
namespace {

MeasureResult measured;
// Borrowed from MeasureInProcess's caller, and read only during that call's activation.
const MeasurePath* measurePath;

// The activation's work with the report replaced by keeping the result.
void MeasureOnly(bool editOpen) {
  if (!editOpen) {
    measured = {0.0, MeasureFault::editRefused};
    return;
  }
  const MeasureFault fault = CollectSelectedCurves();
  if (fault != MeasureFault::none) {
    measured = {0.0, fault};
  } else {
    measured = *measurePath ? (*measurePath)(CurveQueue) : MeasureCurves(CurveQueue);
  }
}

std::int32_t CT_HOSTCALL ActivateMeasureOnly(std::int32_t version, HostGlobalFunction lookup, void* local, void*) {
  return RunActivation(version, lookup, local, MeasureOnly);
}

}  // namespace

MeasureResult MeasureInProcess(SimHost& host, const MeasurePath& path) {
  // Reset first, so an activation that stops before MeasureOnly cannot return the previous run's
  // total.
  measured = {0.0, MeasureFault::editRefused};
  measurePath = &path;
  host.Activate(ActivateMeasureOnly);
  return measured;
}

MeasurePath KernelPath(BatchKernel kernel) {
  return [kernel](const RingQueue<CurveRecord>& curves) { return MeasureCurvesFast(curves, kernel); };
}

}  // namespace curvetally::host
