// curvetally-totals: prints each scene's total as the command computes it,
// as a 64-bit pattern, by the shipped and the reference measurement, so the
// bits of different builds (and of the 32-bit Windows build) can be compared.
// With --kernel first it names the batch kernel the command chose on this
// processor, "kernel NAME", before the totals: what a test running it as
// another processor checks.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "harness/InProcessRun.h"
#include "harness/ReferenceLength.h"
#include "host/Scene.h"
#include "measure/Kernels.h"

namespace {

// The kernel table's name for the kernel the command runs here.
const char* ChosenKernelName() {
  using namespace curvetally;
  for (const KernelRow& row : Kernels()) {
    if (row.kernel == ChosenKernel()) return row.name;
  }
  return "none of the table's";
}

int Totals(int argc, char** argv) {
  using namespace curvetally;
  if (argc < 2) {
    std::fputs("usage: curvetally-totals [--kernel] SCENE...\n", stderr);
    return 2;
  }
  const bool kernel = std::strcmp(argv[1], "--kernel") == 0;
  const int first = kernel ? 2 : 1;
  if (kernel) std::printf("kernel %s\n", ChosenKernelName());
  int status = 0;
  for (int i = first; i < argc; ++i) {
    host::Scene scene;
    std::string error;
    if (!host::LoadSceneFile(argv[i], scene, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    host::SimHost simHost(scene);
    const MeasureResult shipped = harness::MeasureInProcess(simHost);
    const MeasureResult reference = harness::MeasureInProcess(simHost, MeasureCurvesReference);
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, &shipped.total, sizeof a);
    std::memcpy(&b, &reference.total, sizeof b);
    const char* name = std::strrchr(argv[i], '/');
    // C libraries spell a NaN differently ("nan", "-nan"); the bits show its sign.
    char value[32] = "nan";
    if (!std::isnan(shipped.total)) std::snprintf(value, sizeof value, "%.17g", shipped.total);
    std::printf("%s shipped 0x%016" PRIx64 " reference 0x%016" PRIx64 " %s\n", name != nullptr ? name + 1 : argv[i], a,
                b, value);
    if (a != b || shipped.fault != reference.fault) status = 1;
  }
  return status;
}

}  // namespace

#if defined(_WIN32)
#include <vector>

#include "host/Utf16.h"

// The arguments as the system has them, in UTF-16, so that any scene name
// reaches the reader intact; one with no exact UTF-8 (a lone surrogate) is
// refused, as the host refuses it.
int wmain(int argc, wchar_t** wide) {
  std::vector<std::string> args(argc);
  for (int i = 0; i < argc; ++i) {
    if (!curvetally::host::Utf8FromWide(wide[i], args[i])) {
      std::fprintf(stderr, "argument %d holds a lone UTF-16 surrogate\n", i);
      return 2;
    }
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return Totals(argc, argv.data());
}
#else
int main(int argc, char** argv) { return Totals(argc, argv); }
#endif
