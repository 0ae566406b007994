// Counts a validation test reports for the suite's summary line: appended as
// "NAME VALUE" lines to a file in $CURVETALLY_STATS_DIR, when it is set.
#pragma once

#include <cstdint>

namespace curvetally::testing {

void RecordStat(const char* name, std::int64_t value);

}  // namespace curvetally::testing
