// Three doubles and the few operations the measurement needs. Each component
// of a result is one rounded double operation; nothing is fused or regrouped,
// so the build must not contract multiply-adds.
#pragma once

#include <cmath>

namespace curvetally {

struct Vec3 {
  double x;
  double y;
  double z;
};

inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator+(Vec3 a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator*(Vec3 v, double s) { return {v.x * s, v.y * s, v.z * s}; }
inline Vec3& operator*=(Vec3& v, double s) {
  v.x = s * v.x;
  v.y = s * v.y;
  v.z = s * v.z;
  return v;
}

// The distance when the plain sum of squares overflows although every
// difference is finite: the same sum on differences scaled by a power of two.
double DistanceBeyondRange(double dx, double dy, double dz);

// Squares added z first, x last.
inline double Distance(const Vec3& a, const Vec3& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  const double dz = a.z - b.z;
  double s = dz * dz;
  s = s + dy * dy;
  s = s + dx * dx;
  const double d = std::sqrt(s);
  if (d == HUGE_VAL) [[unlikely]]
    return DistanceBeyondRange(dx, dy, dz);
  return d;
}

}  // namespace curvetally
