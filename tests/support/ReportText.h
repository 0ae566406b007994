// The text a run with this total must show, formatted apart from the module:
// C's "%f m" in the C locale, whatever the process locale.
#pragma once

#include <string>

namespace curvetally::testing {

std::string ReportTextOf(double total);

}  // namespace curvetally::testing
