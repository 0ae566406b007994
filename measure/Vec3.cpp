#include "measure/Vec3.h"

namespace curvetally {

double DistanceBeyondRange(double dx, double dy, double dz) {
  if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz)) return HUGE_VAL;
  // Scaling by 2^-600 is exact for differences this large, and leaves their
  // squares well inside the range; the root is scaled back exactly.
  constexpr double kDown = 0x1p-600;
  constexpr double kUp = 0x1p600;
  const double sx = dx * kDown;
  const double sy = dy * kDown;
  const double sz = dz * kDown;
  double s = sz * sz;
  s = s + sy * sy;
  s = s + sx * sx;
  return std::sqrt(s) * kUp;
}

}  // namespace curvetally
