/*
 * Tests FormatReport's text for ordinary, tiny and huge totals, under a comma-decimal locale, and
 * for faults and totals that are not finite. Each case goes through Text, which turns the filled
 * buffer into a string to compare. The locale is state of the whole process, so ProcessLocale
 * confines a change to one test's scope.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "measure/Report.h"
#include "tests/support/CommandTexts.h"
#include "tests/support/ReportText.h"

namespace curvetally {
namespace {

// The buffer starts full of x, so the terminator that memchr finds must have been written by
// FormatReport.
std::string Text(double total, MeasureFault fault = MeasureFault::none) {
  char text[kReportTextSize];
  std::memset(text, 'x', sizeof text);
  FormatReport({total, fault}, text);
  EXPECT_NE(std::memchr(text, '\0', sizeof text), nullptr);
  return text;
}

// Sets the process locale for a scope and puts back the one before on every
// way out, a failed assertion's early return included.
class ProcessLocale {
 public:
  // The name is copied into before_ first, because the next setlocale call may overwrite the
  // string this query returned.
  explicit ProcessLocale(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
    set_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ProcessLocale() { std::setlocale(LC_ALL, before_.c_str()); }
  ProcessLocale(const ProcessLocale&) = delete;
  ProcessLocale& operator=(const ProcessLocale&) = delete;
  bool Set() const { return set_; }

 private:
  std::string before_;
  bool set_ = false;
};

TEST(Report, SpellsTheTotalAsFixedPointWithSixDecimals) {
  // 0.0000005 and 0.0000015 lie next to a tie in the sixth decimal, where the double's exact
  // binary value decides the rounding.
  const double totals[] = {0.0,
                           1.0,
                           4.999999999999997,
                           14.313726724165722,
                           0.0000005,
                           0.0000015,
                           1e9 + 0.1234567,
                           123456789012.3456789,
                           1e245,
                           9.999999999999999e245,
                           1e246,
                           1e300,
                           DBL_MAX};
  for (const double total : totals) EXPECT_EQ(Text(total), testing::ReportTextOf(total)) << total;
  EXPECT_EQ(Text(0.0), "0.000000 m");
  // DBL_MAX has 309 digits before the point; the point, six decimals and the two characters of "
  // m" make 318.
  EXPECT_EQ(Text(DBL_MAX).size(), 309 + 1 + 6 + 2);
}

TEST(Report, IgnoresTheProcessLocale) {
  const ProcessLocale comma("de_DE.UTF-8");
  if (!comma.Set()) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed here; the test command generates it";
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  EXPECT_EQ(Text(14.313726724165722), "14.313727 m");
}

TEST(Report, RunsWithoutATotalSaySo) {
  EXPECT_EQ(Text(HUGE_VAL), testing::kNotFinite);
  EXPECT_EQ(Text(NAN), testing::kNotFinite);
  // The total is a finite 1.0 from here on, so the message can only come from the fault.
  EXPECT_EQ(Text(1.0, MeasureFault::outOfMemory), testing::kOutOfMemory);
  EXPECT_EQ(Text(1.0, MeasureFault::missingPoint), testing::kNoPosition);
  EXPECT_EQ(Text(1.0, MeasureFault::badPolygon), testing::kBadPointList);
  EXPECT_EQ(Text(1.0, MeasureFault::editRefused), testing::kEditRefused);
}

}  // namespace
}  // namespace curvetally
