// Random curves for property tests, reproducible from a seed: random lengths
// and flags, coordinates over many magnitudes, repeated points, and the odd
// infinity, NaN, negative zero or subnormal.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/InProcess.h"

namespace curvetally::testing {

std::vector<CurveSpec> RandomCurves(std::uint64_t seed);

// A double's bits, with every NaN the same.
std::uint64_t Bits(double d);

}  // namespace curvetally::testing
