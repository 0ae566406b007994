// curvetally-identity [SEEDS]: measures random scenes by the reference, by
// every batch kernel this processor runs and by the kernel's template on
// portable lanes of every width, and fails on the first total that differs
// in any bit, naming its seed; it names the kernels it could not run. SEEDS
// (default 300) must be 1 or more. Built for every target, so the 32-bit
// Windows build checks its own kernels too. Ends with a digest of
// all the totals' bits, which must be the same on every build.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/KernelIdentity.h"

// A count of random scenes: digits only, at least 1, so that a run never
// checks nothing and calls it success.
static bool ParseSeeds(const char* text, long& seeds) {
  char* end = nullptr;
  errno = 0;
  seeds = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && errno == 0 && seeds >= 1;
}

int main(int argc, char** argv) {
  using namespace curvetally;
  long seeds = 300;
  if (argc > 2 || (argc == 2 && !ParseSeeds(argv[1], seeds))) {
    std::fprintf(stderr, "curvetally-identity: SEEDS wants a whole number of 1 or more, not '%s'\n",
                 argc == 2 ? argv[1] : argv[2]);
    return 2;
  }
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
