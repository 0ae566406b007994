// The straightforward measurement: each segment fetches its tangents and
// positions from the host and evaluates all 101 weight tuples anew. It is the
// reference every faster path must match bit for bit.
#pragma once

#include "curves/CurveRecord.h"
#include "curves/RingQueue.h"
#include "measure/Measurement.h"

namespace curvetally {

// Length of segment j: the 100 chords between 101 Hermite samples, summed in
// step order. False when the host has no record for one of its points.
bool MeasureSegmentReference(const CurveRecord& curve, std::int32_t j, double& length);

// Curves in queue order, segments in increasing j; each sum adds the new
// value to the running one.
MeasureResult MeasureCurvesReference(const RingQueue<CurveRecord>& curves);

}  // namespace curvetally
