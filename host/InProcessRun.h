// The command's collection and a chosen measurement, run in-process against
// the simulated host, for tools and tests that need the total as a double
// rather than as the message's text.
#pragma once

#include <functional>

#include "curves/CurveRecord.h"
#include "curves/RingQueue.h"
#include "host/SimHost.h"
#include "measure/Measurement.h"

namespace curvetally::host {

using MeasurePath = std::function<MeasureResult(const RingQueue<CurveRecord>&)>;

// Binds, begins an edit, collects the selected curves and measures them by
// `path` (the shipped measurement when empty), then ends the edit: the
// activation's steps with the report replaced by the result.
MeasureResult MeasureInProcess(SimHost& host, const MeasurePath& path = {});

}  // namespace curvetally::host
