// The outcome of measuring a run's curves.
#pragma once

#include "curves/MeasureFault.h"

namespace curvetally {

struct MeasureResult {
  double total;
  MeasureFault fault;
};

}  // namespace curvetally
