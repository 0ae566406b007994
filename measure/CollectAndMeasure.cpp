#include "measure/CollectAndMeasure.h"

#include "context/HostContext.h"
#include "curves/CollectCurve.h"
#include "curves/CurveQueue.h"
#include "measure/FastLength.h"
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

MeasureResult MeasureCurves(const RingQueue<CurveRecord>& curves) { return MeasureCurvesFast(curves, ChosenKernel()); }

MeasureFault CollectSelectedCurves() {
  CurveQueue.Clear();
  ResetCollectFault();
  ScanPolygons(CollectCurve, nullptr, kSelectedLayers);
  return FaultOf(LastCollectFault());
}

void MeasureSelectedCurves() {
  const MeasureFault collectFault = CollectSelectedCurves();
  ShowReport(collectFault != MeasureFault::none ? MeasureResult{0.0, collectFault} : MeasureCurves(CurveQueue));
}

}  // namespace curvetally
