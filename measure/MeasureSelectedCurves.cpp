/*
 * Runs one whole measurement of the selection: the polygon scan fills the shared CurveQueue
 * through CollectCurve, and the queued curves are then summed and reported, unless collecting
 * failed.
 */
#include "measure/MeasureSelectedCurves.h"

#include "context/HostContext.h"
#include "curves/CollectCurve.h"
#include "curves/CurveQueue.h"
#include "measure/ReferenceLength.h"
#include "measure/Report.h"

namespace curvetally {
namespace {

MeasureFault FaultOf(CollectFault fault) {
  switch (fault) {
    case CollectFault::outOfMemory:
      return MeasureFault::outOfMemory;
    case CollectFault::badPolygon:
      return MeasureFault::badPolygon;
    case CollectFault::none:
      break;
  }
  return MeasureFault::none;
}

}  // namespace

MeasureResult MeasureCurves(const RingQueue<CurveRecord>& curves) { return MeasureCurvesReference(curves); }

MeasureResult CollectAndMeasure() {
  // Queue and fault outlive a run, so both are reset before the scan; curves left from an earlier
  // run would otherwise be counted again.
  CurveQueue.Clear();
  ResetCollectFault();
  ScanPolygons(CollectCurve, nullptr, kSelectedLayers);
  const MeasureFault collectFault = FaultOf(LastCollectFault());
  if (collectFault != MeasureFault::none) return {0.0, collectFault};
  return MeasureCurves(CurveQueue);
}

void MeasureSelectedCurves() { ShowReport(CollectAndMeasure()); }

}  // namespace curvetally
