// The command's work: collect the selected curves, measure them, show the
// total. Needs a bound host context, an open mesh edit and MessageService.
#pragma once

#include "curves/CurveRecord.h"
#include "curves/RingQueue.h"
#include "measure/Measurement.h"

namespace curvetally {

void MeasureSelectedCurves();

// Empties CurveQueue and fills it with the selected curves of the open
// edit; not none when the collection is incomplete.
MeasureFault CollectSelectedCurves();

// The path the command ships; equal to the reference bit for bit.
MeasureResult MeasureCurves(const RingQueue<CurveRecord>& curves);

}  // namespace curvetally
