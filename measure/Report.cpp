#include "measure/Report.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace curvetally {
namespace {

const char* FaultText(MeasureFault fault) {
  switch (fault) {
    case MeasureFault::outOfMemory:
      return "not measured: out of memory";
    case MeasureFault::badPolygon:
      return "not measured: the host gave a curve with a bad point list";
    case MeasureFault::missingPoint:
      return "not measured: the host gave no position for a point of a curve";
    case MeasureFault::editRefused:
      return "not measured: the host refused the mesh edit";
    case MeasureFault::none:
      break;
  }
  // Null tells FormatReport that there is no fault and the total can be written.
  return nullptr;
}

void CopyText(const char* source, char (&text)[kReportTextSize]) {
  // Same with `kReportTextSize - 0` or `kReportTextSize - 2`: see kReportTextSize.
  std::strncpy(text, source, kReportTextSize - 1);
  text[kReportTextSize - 1] = '\0';  // Same with `kReportTextSize - 2`: see kReportTextSize.
}

}  // namespace

void FormatReport(const MeasureResult& result, char (&text)[kReportTextSize]) {
  if (const char* faultText = FaultText(result.fault)) return CopyText(faultText, text);
  if (!std::isfinite(result.total)) return CopyText("not measured: the total is not a finite number", text);
  // Same with `kReportTextSize - 0` or `kReportTextSize - 2`: see kReportTextSize.
  char* const last = text + kReportTextSize - 1;  // keeps room for the terminator
  const std::to_chars_result r = std::to_chars(text, last, result.total, std::chars_format::fixed, 6);
  char* end = r.ptr;
  // Same with `std::errc{} && last`, `end < 0`, `end < 1`, `end <= 2` or
  // `end < 3`: see kReportTextSize.
  if (r.ec != std::errc{} || last - end < 2) return CopyText("not measured: the total does not fit the report", text);
  *end++ = ' ';
  *end++ = 'm';
  *end = '\0';
}

}  // namespace curvetally
