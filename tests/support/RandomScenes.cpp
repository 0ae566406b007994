#include "tests/support/RandomScenes.h"

#include <bit>
#include <cmath>
#include <random>

namespace curvetally::testing {
namespace {

// A double put together from its fields: a sign, a binary exponent from
// -`magnitudes` to `magnitudes` and 52 random fraction bits. No function of
// the C library decides it, so every build and platform makes the same
// scenes from a seed (their pow and exp may differ in the last bit).
double RandomCoordinate(std::mt19937_64& random, int magnitudes) {
  std::uniform_int_distribution<int> exponent(-magnitudes, magnitudes);
  std::uniform_int_distribution<int> special(0, 999);
  switch (special(random)) {
    case 0:
      return HUGE_VAL;
    case 1:
      return NAN;
    case 2:
      return -0.0;
    case 3:
      return 0x1p-1074;
    default: {
      const std::uint64_t bits = random();
      const auto biased = static_cast<std::uint64_t>(exponent(random) + 1023);
      return std::bit_cast<double>((bits & 0x800FFFFFFFFFFFFFu) | biased << 52);
    }
  }
}

}  // namespace

std::vector<CurveSpec> RandomCurves(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> curveCount(0, 12);
  std::uniform_int_distribution<int> pointCount(0, 12);
  std::uniform_int_distribution<int> longCurve(0, 19);
  std::uniform_int_distribution<int> flagChoice(0, 15);
  std::uniform_int_distribution<int> repeat(0, 5);
  // Each scene keeps to one range of magnitudes, some small (2^-40 to 2^40,
  // about 10^-12 to 10^12), some extreme (2^-1000 to 2^1000, about 10^301).
  const int magnitudes = std::uniform_int_distribution<int>(0, 4)(random) == 0 ? 1000 : 40;
  std::vector<CurveSpec> curves(static_cast<std::size_t>(curveCount(random)));
  for (CurveSpec& curve : curves) {
    const int n = longCurve(random) == 0 ? 300 : pointCount(random);
    curve.flags = kPolygonSelected | (static_cast<std::uint32_t>(flagChoice(random)) << 1);
    for (int k = 0; k < n; ++k) {
      if (k > 0 && repeat(random) == 0) {
        curve.points.push_back(curve.points.back());  // a repeated point
      } else {
        curve.points.push_back({RandomCoordinate(random, magnitudes), RandomCoordinate(random, magnitudes),
                                RandomCoordinate(random, magnitudes)});
      }
    }
  }
  return curves;
}

std::uint64_t Bits(double d) { return std::isnan(d) ? 0x7FF8000000000000u : std::bit_cast<std::uint64_t>(d); }

}  // namespace curvetally::testing
