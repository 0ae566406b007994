#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "measure/Report.h"

namespace curvetally {
namespace {

std::string Text(double total, MeasureFault fault = MeasureFault::none) {
  char text[kReportTextSize];
  std::memset(text, 'x', sizeof text);
  FormatReport({total, fault}, text);
  EXPECT_NE(std::memchr(text, '\0', sizeof text), nullptr);
  return text;
}

std::string Printf(double total) {
  char text[512];
  std::snprintf(text, sizeof text, "%f m", total);
  return text;
}

TEST(Report, SpellsTheTotalAsFixedPointWithSixDecimals) {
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
  for (const double total : totals) EXPECT_EQ(Text(total), Printf(total)) << total;
  EXPECT_EQ(Text(0.0), "0.000000 m");
  EXPECT_EQ(Text(DBL_MAX).size(), 309 + 1 + 6 + 2);
}

TEST(Report, IgnoresTheProcessLocale) {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed here; the test command generates it";
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  EXPECT_EQ(Text(14.313726724165722), "14.313727 m");
  std::setlocale(LC_ALL, "C");
}

TEST(Report, RunsWithoutATotalSaySo) {
  EXPECT_EQ(Text(HUGE_VAL), "not measured: the total is not a finite number");
  EXPECT_EQ(Text(NAN), "not measured: the total is not a finite number");
  EXPECT_EQ(Text(1.0, MeasureFault::outOfMemory), "not measured: out of memory");
  EXPECT_EQ(Text(1.0, MeasureFault::missingPoint), "not measured: the host gave no position for a point of a curve");
  EXPECT_EQ(Text(1.0, MeasureFault::badPolygon), "not measured: the host gave a curve with a bad point list");
  EXPECT_EQ(Text(1.0, MeasureFault::editRefused), "not measured: the host refused the mesh edit");
}

}  // namespace
}  // namespace curvetally
