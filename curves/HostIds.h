// The host's opaque point and polygon handles, one pointer wide. Curve
// records store, copy and hand them back; they never look inside. The host
// interface declares the same names for the same type.
#pragma once

#include <cstdint>

namespace curvetally {

using PointId = std::uintptr_t;
using PolygonId = std::uintptr_t;

}  // namespace curvetally
