// Which kernels the processor is offered, told by the processor's flags as
// the kernel lists them in /proc/cpuinfo, not by the compiler's test.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "measure/Kernels.h"

namespace curvetally {
namespace {

// The words of the first "flags" line, or an empty set when the file or the line is absent. Whole
// words are stored, so "avx512bw" does not count as "avx512f".
std::set<std::string> ProcessorFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    // Searching backwards from position 0 can match only at the start of the line.
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string word; words >> word;) flags.insert(word);
    return flags;
  }
  return {};
}

TEST(KernelFor, OffersTheKernelsOfTheProcessorsFlagsAndChoosesTheWidest) {
#if !defined(__x86_64__) && !defined(__i386__)
  GTEST_SKIP() << "the vector kernels are x86 only";
#endif
  const std::set<std::string> flags = ProcessorFlags();
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags";
  struct Expected {
    KernelIsa isa;
    bool offered;
  };
  // The order matters: the loop takes the first offered entry as the widest. With avx2 and sse2
  // but no avx512f, that is avx2. Scalar needs no flag, so some entry is always offered.
  const Expected widestFirst[] = {
      {KernelIsa::avx512, flags.count("avx512f") == 1},
      {KernelIsa::avx2, flags.count("avx2") == 1},
      {KernelIsa::sse2, flags.count("sse2") == 1},
      {KernelIsa::scalar, true},
  };
  BatchKernel widest = nullptr;
  for (const Expected& e : widestFirst) {
    const BatchKernel kernel = KernelFor(e.isa);
    EXPECT_EQ(kernel != nullptr, e.offered) << IsaName(e.isa);
    if (widest == nullptr && e.offered) widest = kernel;
  }
  EXPECT_EQ(ChosenKernel(), widest);
}

}  // namespace
}  // namespace curvetally
