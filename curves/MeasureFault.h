// Why a run shows no total. The scan callback notes the collection's faults
// and the measurement adds its own, so both take the one type from here, the
// lowest layer that reports one. A total that leaves a curve out is never
// shown.
#pragma once

#include <cstdint>

namespace curvetally {

enum class MeasureFault : std::uint8_t {
  none,
  outOfMemory,
  badPolygon,    // the host gave a curve with a negative or impossible count, or points but no array
  missingPoint,  // the host gave no point record for a point of a curve
  editRefused,   // the host refused the mesh edit
};

}  // namespace curvetally
