#include "tests/support/ReportText.h"

#include <locale.h>

#include <cstdio>

namespace curvetally::testing {

std::string ReportTextOf(double total) {
  // This thread formats in the C locale for the call; a test may have set
  // another for the process.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  const locale_t before = uselocale(cLocale);
  char text[512];  // the longest "%f" of a double is 317 characters
  std::snprintf(text, sizeof text, "%f m", total);
  uselocale(before);
  return text;
}

}  // namespace curvetally::testing
