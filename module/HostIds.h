// The host's opaque point and polygon handles, one pointer wide. The curve
// records and the host records both take them from here, so this header
// includes nothing of the host. Each handle is a type of its own: a polygon
// handle cannot stand where a point handle belongs. Handles are stored,
// copied, compared and handed back, never looked inside.
#pragma once

#include <cstdint>

namespace curvetally {

enum class PointId : std::uintptr_t {};
enum class PolygonId : std::uintptr_t {};

}  // namespace curvetally
