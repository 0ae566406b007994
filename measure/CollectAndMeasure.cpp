/*
 * Runs the scan with CollectCurve as its callback, then measures the shared queue only if no fault
 * was recorded.
 */
#include "measure/CollectAndMeasure.h"

#include "context/HostContext.h"
#include "curves/CollectCurve.h"
#include "curves/CurveQueue.h"
#include "measure/FastLength.h"

namespace curvetally {

MeasureFault CollectSelectedCurves() {
  // Queue and fault outlast a call, so both are reset before scanning.
  CurveQueue.Clear();
  ResetCollectFault();
  ScanPolygons(CollectCurve, nullptr, kSelectedLayers);
  return LastCollectFault();
}

MeasureResult CollectAndMeasure(BatchKernel kernel) {
  const MeasureFault fault = CollectSelectedCurves();
  return fault != MeasureFault::none ? MeasureResult{0.0, fault} : MeasureCurvesFast(CurveQueue, kernel);
}

}  // namespace curvetally
