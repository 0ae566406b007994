// curvetally_memory CURVES POINTS: what the module holds after a first run on
// CURVES selected curves of POINTS points each, in a fresh process (the
// curve queue keeps its slots from one run to the next, so one shape a
// process), measured in-process through the shipped activation with the
// benchmark's counting allocator. Prints a markdown table of one row, its
// header first: the bytes held after that run, after a later run on
// examples/five-points.scene, and the most held at once during the first
// run, with the blocks held after it (the C runtime's allocator adds its own
// few bytes to each of them).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/CountingAllocator.h"
#include "bench/SyntheticScenes.h"
#include "host/Printable.h"
#include "host/Scene.h"
#include "host/SimHost.h"
#include "tests/tools/ToolMain.h"
#include "module/Activation.h"
#include "module/HostInterface.h"

namespace {

const char kUsage[] =
    "usage: curvetally_memory CURVES POINTS\n"
    "Measures what the module holds after a first run on CURVES selected curves\n"
    "of POINTS points each (whole numbers from 1 to 100000000), and prints it as\n"
    "a markdown table of one row. Exit status: 0 when measured; 2 for a usage\n"
    "error or an example scene that cannot be read.\n"
    "  --help, -h   print this text\n";

using curvetally::tools::Refuse;
using curvetally::tools::UsageError;

bool ParseCount(const char* text, long& count) {
  char* end = nullptr;
  errno = 0;
  count = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && errno == 0 && count >= 1 && count <= 100000000;
}

// 1000000 as "1,000,000".
std::string WithCommas(long value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

double MiB(std::int64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

}  // namespace

const char* const curvetally::tools::kToolName = "curvetally_memory";

int main(int argc, char** argv) {
  using namespace curvetally;
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 3) return UsageError("wants CURVES and POINTS, 2 arguments, not " + std::to_string(argc - 1));
  long curves = 0, points = 0;
  if (!ParseCount(argv[1], curves))
    return UsageError("CURVES wants a whole number from 1 to 100000000, not " + host::Quoted(argv[1]));
  if (!ParseCount(argv[2], points))
    return UsageError("POINTS wants a whole number from 1 to 100000000, not " + host::Quoted(argv[2]));
  const std::string small = CURVETALLY_SOURCE_DIR "/examples/five-points.scene";
  host::Scene later;
  std::string error;
  if (!host::LoadSceneFile(small, later, error)) return Refuse(error);
  const std::string name = WithCommas(curves) + " curves of " + WithCommas(points) + " points";
  std::int64_t heldAfter = 0, blocksAfter = 0, peak = 0;
  {
    // The scene's own blocks are the host's: plain ones, not counted.
    host::SimHost host(bench::BuildScene(
        {name, static_cast<std::int32_t>(curves), static_cast<std::int32_t>(points), kPolygonSelected}));
    bench::ResetAllocationCounts();
    host.Activate(ActivateCommand);
    const bench::AllocationCounts counts = bench::CurrentAllocations();
    heldAfter = counts.liveBytes;
    blocksAfter = counts.liveBlocks;
    peak = counts.peakBytes;
  }
  host::SimHost host(later);
  host.Activate(ActivateCommand);
  const std::int64_t heldLater = bench::CurrentAllocations().liveBytes;
  std::printf(
      "| first run | module holds after it | while a later run measures `five-points.scene` | its peak during the "
      "first run | blocks held |\n| --- | ---: | ---: | ---: | ---: |\n");
  std::printf("| %s | %.1f MiB | %.1f MiB | %.1f MiB | %lld |\n", name.c_str(), MiB(heldAfter), MiB(heldLater),
              MiB(peak), static_cast<long long>(blocksAfter));
  return 0;
}
