// The text the command shows for a run's total; the activation shows it.
#pragma once

#include <cstddef>
#include <limits>

#include "measure/Measurement.h"

namespace curvetally {

constexpr const char* kReportTitle = "Total length of curves:";

// Room for "%f m" of the largest finite double: a sign, 309 digits, the
// period, six decimals, " m" and the terminator.
// Same with `kReportTextSize = 321`: the room is more than any text needs,
// so neither that nor a limit of Report.cpp a character or two off changes
// a text. A total is a sum of lengths, never negative: the longest finite
// one is 316 characters, with " m" and the terminator 319. A "not
// measured:" text is far shorter. The host reads each up to its terminator.
constexpr std::size_t kReportTextSize = 320;
static_assert(kReportTextSize >= 1 + (std::numeric_limits<double>::max_exponent10 + 1) + 1 + 6 + 2 + 1,
              "the report must hold the largest finite total");

// "%f m" of the total with a period whatever the process locale, or
// "not measured: ..." when the run has no total to show.
void FormatReport(const MeasureResult& result, char (&text)[kReportTextSize]);

}  // namespace curvetally
