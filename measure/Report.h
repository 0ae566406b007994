// The text the command shows for a run's total; the activation shows it.
#pragma once

#include <cstddef>

#include "measure/Measurement.h"

namespace curvetally {

constexpr const char* kReportTitle = "Total length of curves:";

// Room for "%f m" of the largest finite double: a sign, 309 digits, the
// period, six decimals, " m" and the terminator.
constexpr std::size_t kReportTextSize = 320;

// "%f m" of the total with a period whatever the process locale, or
// "not measured: ..." when the run has no total to show.
void FormatReport(const MeasureResult& result, char (&text)[kReportTextSize]);

}  // namespace curvetally
