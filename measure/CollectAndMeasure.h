// The command's work inside the open edit, up to its result: collect the
// selected curves and measure them. Needs a bound host context and an open
// mesh edit; shows nothing (the activation shows the result).
#pragma once

#include "measure/Kernels.h"
#include "measure/Measurement.h"

namespace curvetally {

// Empties CurveQueue and fills it with the selected curves of the open
// edit; not none when the collection is incomplete.
MeasureFault CollectSelectedCurves();

// Collects the selected curves and measures them by the shipped measurement
// with `kernel` (the command runs ChosenKernel()); a collection fault is the
// result, with no total.
MeasureResult CollectAndMeasure(BatchKernel kernel);

}  // namespace curvetally
