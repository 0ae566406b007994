/*
 * Runs the collection and a measurement inside a host activation and hands the result back through
 * two variables of this file, since the activation returns only an integer. They are shared, so
 * calls must not overlap.
 */
#include "host/InProcessRun.h"

#include "context/HostContext.h"
#include "curves/CurveQueue.h"
#include "measure/MeasureSelectedCurves.h"

namespace curvetally::host {
namespace {

MeasureResult measured;
const MeasurePath* measurePath;

std::int32_t CT_HOSTCALL MeasureOnly(std::int32_t, HostGlobalFunction lookup, void* local, void*) {
  // Stays the result when binding fails or the edit is refused.
  measured = {0.0, MeasureFault::editRefused};
  if (BindHostServices(lookup, static_cast<CommandLocal*>(local)) == nullptr) return 0;
  if (BeginMeshEdit(0, 0, 1) != 0) {
    const MeasureFault fault = CollectSelectedCurves();
    if (fault != MeasureFault::none) {
      measured = {0.0, fault};
    } else {
      measured = *measurePath ? (*measurePath)(CurveQueue) : MeasureCurves(CurveQueue);
    }
  }
  EndMeshEdit(0, 0);
  return 0;
}

}  // namespace

MeasureResult MeasureInProcess(SimHost& host, const MeasurePath& path) {
  measurePath = &path;
  host.Activate(MeasureOnly);
  return measured;
}

}  // namespace curvetally::host
