// curvetally-totals: prints each scene's total as the command computes it,
// as a 64-bit pattern, by the shipped and the reference measurement, so the
// bits of different builds (and of the 32-bit Windows build) can be compared.
// With --kernel first it names the batch kernel the command chose on this
// processor, "kernel NAME", before the totals: what a test running it as
// another processor checks. A scene is read as the host reads it.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "harness/InProcessRun.h"
#include "harness/ReferenceLength.h"
#include "host/Printable.h"
#include "host/Scene.h"
#include "measure/Kernels.h"
#include "tests/tools/ToolMain.h"

namespace {

const char kUsage[] =
    "usage: curvetally-totals [--kernel] SCENE...\n"
    "Prints each SCENE's total as the command computes it, by the shipped and\n"
    "by the reference measurement: the scene's name, each total's 64-bit\n"
    "pattern and the shipped total. Exit status: 0 when every pair is the\n"
    "same; 1 when one differs; 2 for a usage error or a SCENE that cannot be\n"
    "read, after the totals before it.\n"
    "  --kernel     first name the batch kernel the command chose here: kernel NAME\n"
    "  --help, -h   print this text\n"
    "  --           ends the options: what follows are SCENEs, even if they start with -\n";

using curvetally::tools::Refuse;
using curvetally::tools::UsageError;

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
  bool kernel = false;
  int first = 1;
  for (; first < argc && argv[first][0] == '-' && argv[first][1] != '\0'; ++first) {
    const std::string_view option = argv[first];
    if (option == "--") {
      ++first;
      break;
    }
    if (option == "--help" || option == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (option != "--kernel")
      return UsageError("unknown option " + host::Quoted(option));
    kernel = true;
  }
  if (first == argc) return UsageError("no SCENE given");
  if (kernel) std::printf("kernel %s\n", ChosenKernelName());
  int status = 0;
  for (int i = first; i < argc; ++i) {
    host::Scene scene;
    std::string error;
    if (!host::LoadSceneFile(argv[i], scene, error)) return Refuse(error);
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

// Scene names in any script reach the reader intact.
const char* const curvetally::tools::kToolName = "curvetally-totals";
CURVETALLY_TOOL_MAIN(Totals)
