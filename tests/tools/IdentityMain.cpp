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
#include <cstring>
#include <string>

#include "host/Printable.h"
#include "tests/support/KernelIdentity.h"
#include "tests/tools/ToolMain.h"

namespace {

const char kUsage[] =
    "usage: curvetally-identity [SEEDS]\n"
    "Measures SEEDS random scenes (default 300) by the reference, by every batch\n"
    "kernel this processor runs and by the kernel's template on portable lanes,\n"
    "and prints the kernels that match it bit for bit, those not run here and a\n"
    "digest of the totals. Exit status: 0 when all match; 1 at the first total\n"
    "that differs, naming its seed; 2 for a usage error.\n"
    "  --help, -h   print this text\n";

// A count of random scenes: digits only, at least 1, so that a run never
// checks nothing and calls it success.
bool ParseSeeds(const char* text, long& seeds) {
  char* end = nullptr;
  errno = 0;
  seeds = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && errno == 0 && seeds >= 1;
}

using curvetally::tools::UsageError;

}  // namespace

const char* const curvetally::tools::kToolName = "curvetally-identity";

int main(int argc, char** argv) {
  using namespace curvetally;
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 2) return UsageError("one SEEDS only; " + host::Quoted(argv[2]) + " is a second");
  long seeds = 300;
  if (argc == 2 && !ParseSeeds(argv[1], seeds))
    return UsageError("SEEDS wants a whole number of 1 or more, not " + host::Quoted(argv[1]));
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
