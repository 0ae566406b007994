// curvetally-identity [SEEDS]: measures random scenes by the reference, by
// every batch kernel this processor runs and by the kernel's template on
// portable lanes of every width, and fails on the first total that differs
// in any bit, naming its seed; it names the kernels it could not run. Built for every target, so the
// 32-bit Windows build checks its own kernels too. Ends with a digest of
// all the totals' bits, which must be the same on every build.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/KernelIdentity.h"

int main(int argc, char** argv) {
  using namespace curvetally;
  const long seeds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 300;
  const testing::KernelComparison comparison =
      testing::CompareKernelsWithReference(testing::KernelCases(), static_cast<std::uint64_t>(seeds));
  if (!comparison.mismatch.empty()) {
    std::printf("%s\n", comparison.mismatch.c_str());
    return 1;
  }
  std::printf("%ld random scenes: every kernel (", seeds);
  for (std::size_t i = 0; i < comparison.kernels.size(); ++i)
    std::printf("%s%s", i > 0 ? ", " : "", comparison.kernels[i].c_str());
  std::printf(") matches the reference bit for bit\n");
  for (const std::string& notRun : comparison.notRun) std::printf("not run here: %s\n", notRun.c_str());
  std::printf("digest of the totals: 0x%016llx\n", static_cast<unsigned long long>(comparison.digest));
  return 0;
}
