// curvetally_memory CURVES POINTS: what the module holds after a first run on
// CURVES selected curves of POINTS points each, in a fresh process (the
// curve queue keeps its slots from one run to the next, so one shape a
// process), measured in-process through the shipped activation with the
// benchmark's counting allocator. Prints one markdown row: the bytes held
// after that run, after a later run on examples/five-points.scene, and the
// most held at once during the first run, with the blocks held after it (the
// C runtime's allocator adds its own few bytes to each of them).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/CountingAllocator.h"
#include "bench/SyntheticScenes.h"
#include "host/Scene.h"
#include "host/SimHost.h"
#include "module/Activation.h"
#include "module/HostInterface.h"

namespace {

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

int main(int argc, char** argv) {
  using namespace curvetally;
  long curves = 0, points = 0;
  if (argc != 3 || !ParseCount(argv[1], curves) || !ParseCount(argv[2], points)) {
    std::fprintf(stderr, "usage: curvetally_memory CURVES POINTS (whole numbers of 1 or more)\n");
    return 2;
  }
  const std::string small = CURVETALLY_SOURCE_DIR "/examples/five-points.scene";
  host::Scene later;
  std::string error;
  if (!host::LoadSceneFile(small, later, error)) {
    std::fprintf(stderr, "curvetally_memory: %s\n", error.c_str());
    return 1;
  }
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
  std::printf("| %s | %.1f MiB | %.1f MiB | %.1f MiB | %lld |\n", name.c_str(), MiB(heldAfter), MiB(heldLater),
              MiB(peak), static_cast<long long>(blocksAfter));
  return 0;
}
