// The kernel table against the processor as Linux describes it: a kernel is
// offered exactly when /proc/cpuinfo lists its feature flag, and the command
// runs the first of AVX-512, AVX2, SSE2 and scalar that is offered.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "measure/Kernels.h"

namespace curvetally {
namespace {

// The flags of the first processor listed; empty where there is no such line.
std::set<std::string> CpuFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0 || line.find(':') == std::string::npos) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string flag; words >> flag;) flags.insert(flag);
    return flags;
  }
  return {};
}

TEST(KernelTable, OffersWhatTheProcessorHas) {
  const std::set<std::string> flags = CpuFlags();
  if (flags.empty()) GTEST_SKIP() << "no x86 flags line in /proc/cpuinfo";
  for (const KernelRow& row : Kernels()) {
    const std::string feature = row.feature;
    EXPECT_NE(row.kernel, nullptr) << row.name;
    EXPECT_EQ(KernelFor(row) != nullptr, feature.empty() || flags.count(feature) == 1)
        << row.name << ", feature flag \"" << feature << "\"";
  }
}

TEST(KernelTable, TheCommandRunsTheWidestOffered) {
  const std::set<std::string> flags = CpuFlags();
  if (flags.empty()) GTEST_SKIP() << "no x86 flags line in /proc/cpuinfo";
  const std::string expected = flags.count("avx512f") == 1 ? "avx512"
                               : flags.count("avx2") == 1  ? "avx2"
                               : flags.count("sse2") == 1  ? "sse2"
                                                           : "scalar";
  std::string chosen = "none";
  for (const KernelRow& row : Kernels()) {
    if (row.kernel == ChosenKernel()) chosen = row.name;
  }
  EXPECT_EQ(chosen, expected);
}

}  // namespace
}  // namespace curvetally
