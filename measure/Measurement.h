// The outcome of measuring a run's curves.
#pragma once

#include <cstdint>

namespace curvetally {

// Why a run shows no total. A total that leaves a curve out is never shown.
enum class MeasureFault : std::uint8_t {
  none,
  outOfMemory,
  badPolygon,    // the host gave a curve with a negative count or no point array
  missingPoint,  // the host gave no point record for a point of a curve
  editRefused,   // the host refused the mesh edit
};

struct MeasureResult {
  double total;
  MeasureFault fault;
};

}  // namespace curvetally
