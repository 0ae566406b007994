// The real module file, loaded as the host loads it, with its allocations
// failed one by one and its load cycles repeated: it must always return to
// the host, show the right total or say it could not, keep its queue sound
// for the next run, and leave nothing behind when it is unloaded.
#include <gtest/gtest.h>
#include <unistd.h>
#include <valgrind/valgrind.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "host/ModuleLoader.h"
#include "measure/ReferenceLength.h"
#include "tests/support/Contained.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/InProcess.h"
#include "tests/support/Stats.h"

namespace curvetally {
namespace {

using host::SimHost;

const char* const kOutOfMemory = "not measured: out of memory";

// Forty curves of three points: the queue grows twice, at the 15th and 30th.
host::Scene GrowingScene() {
  std::vector<testing::CurveSpec> curves;
  for (int c = 0; c < 40; ++c) {
    const double x = c;
    curves.push_back({{{x, 0, 0}, {x + 1, 0.5 * x, 0}, {x + 1, x, 1}}, c % 3 == 0 ? 13u : 1u});
  }
  return testing::SceneOf(curves);
}

std::string TotalText(const host::Scene& scene) {
  char text[512];
  std::snprintf(text, sizeof text, "%f m", testing::MeasureInProcess(scene, MeasureCurvesReference).total);
  return text;
}

std::string LastMessage(const SimHost& host) {
  return host.Messages().empty() ? "(no message)" : host.Messages().back().second;
}

struct Loaded {
  host::LoadedModule module;
  ActivateFunction activate = nullptr;
  std::string error;
};

Loaded Load() {
  Loaded loaded;
  host::CommandEntry command;
  if (!host::LoadModule(CURVETALLY_MODULE_FILE, loaded.module, loaded.error)) return loaded;
  if (host::FindCommand(*loaded.module.descriptor, kCommandClass, kCommandName, command, loaded.error))
    loaded.activate = command.activate;
  return loaded;
}

struct SweepPoint {
  bool reached = false;
  std::string failed;     // the message of the run with the failure
  std::string recovered;  // the message of the next, normal run
  std::string problem;    // anything else wrong
};

SweepPoint ParsePoint(const std::string& output) {
  SweepPoint point;
  const std::size_t a = output.find('\n');
  const std::size_t b = output.find('\n', a + 1);
  const std::size_t c = output.find('\n', b + 1);
  if (a == std::string::npos || b == std::string::npos || c == std::string::npos) {
    point.problem = "no report: " + output;
    return point;
  }
  point.reached = output.substr(0, a) == "reached";
  point.failed = output.substr(a + 1, b - a - 1);
  point.recovered = output.substr(b + 1, c - b - 1);
  point.problem = output.substr(c + 1);
  return point;
}

TEST(ModuleFile, EveryFailedAllocationEndsSoundly) {
  const host::Scene scene = GrowingScene();
  const std::string expected = TotalText(scene);
  std::int64_t injected = 0;
  std::int64_t highest = 0;
  for (const bool failLater : {false, true}) {
    for (std::int64_t n = 1;; ++n) {
      const testing::ContainedRun run = testing::RunContained([&] {
        const std::int64_t liveBefore = testing::LiveNothrowBlocks();
        Loaded loaded = Load();
        if (loaded.activate == nullptr) return "not loaded\n\n\n" + loaded.error;
        SimHost host(scene);
        testing::ArmAllocationFailure({n, failLater});
        const std::int32_t result = host.Activate(loaded.activate);
        const bool reached = testing::NothrowAllocations() >= n;
        testing::DisarmAllocationFailure();
        const std::string failed = LastMessage(host);
        const std::int32_t second = host.Activate(loaded.activate);
        std::string problem;
        if (result != 0 || second != 0) problem += "results " + std::to_string(result) + ", " + std::to_string(second);
        if (!host.Violation().empty()) problem += "violation: " + host.Violation();
        const std::string recovered = LastMessage(host);
        host::UnloadModule(loaded.module);
        const std::int64_t leaked = testing::LiveNothrowBlocks() - liveBefore;
        if (leaked != 0) problem += std::to_string(leaked) + " blocks left after unload";
        return std::string(reached ? "reached" : "not reached") + "\n" + failed + "\n" + recovered + "\n" + problem;
      });
      ASSERT_TRUE(run.exited && run.status == 0) << "failing allocation " << n << ": " << testing::Describe(run);
      const SweepPoint point = ParsePoint(run.output);
      EXPECT_EQ(point.problem, "") << "failing allocation " << n << (failLater ? " and later" : "");
      EXPECT_TRUE(point.failed == expected || point.failed == kOutOfMemory)
          << "failing allocation " << n << " showed: " << point.failed;
      EXPECT_EQ(point.recovered, expected) << "after failing allocation " << n;
      if (!point.reached) break;
      ++injected;
      if (n > highest) highest = n;
    }
  }
  std::printf("allocation failure points injected: %lld, the highest N: %lld\n", static_cast<long long>(injected),
              static_cast<long long>(highest));
  EXPECT_GT(highest, 40);  // the sweep really reached the collection's allocations
  testing::RecordStat("allocation_failures", injected);
}

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(ModuleFile, LoadCyclesLeaveNothingBehind) {
  const host::Scene scene = testing::SceneOf({{{{0, 0, 0}, {1, 2, 0.5}, {3, 1, -1}, {4, 4, 2}, {6, 0, 1}}}});
  const std::int64_t liveBefore = testing::LiveNothrowBlocks();
  long residentAt10 = 0;
  constexpr int kCycles = 1000;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    Loaded loaded = Load();
    ASSERT_NE(loaded.activate, nullptr) << loaded.error;
    SimHost host(scene);
    ASSERT_EQ(host.Activate(loaded.activate), 0);
    ASSERT_EQ(LastMessage(host), "14.313727 m") << "cycle " << cycle;
    host::UnloadModule(loaded.module);
    ASSERT_FALSE(host::ModuleResident(CURVETALLY_MODULE_FILE)) << "the module stayed loaded after cycle " << cycle;
    ASSERT_EQ(testing::LiveNothrowBlocks(), liveBefore) << "blocks left after cycle " << cycle;
    if (cycle == 10) residentAt10 = ResidentKiB();
  }
  const long residentAtEnd = ResidentKiB();
  std::printf("resident memory at cycle 10: %ld KiB, at cycle %d: %ld KiB\n", residentAt10, kCycles, residentAtEnd);
#if defined(__SANITIZE_ADDRESS__)
  const bool keepsUnloadedModules = true;
#else
  const bool keepsUnloadedModules = RUNNING_ON_VALGRIND != 0;
#endif
  if (keepsUnloadedModules) {
    std::printf("not compared: AddressSanitizer and valgrind keep what every unloaded module file had\n");
  } else {
    EXPECT_LE(residentAtEnd, residentAt10 + 1024) << "resident memory grew over the load cycles";
  }
  testing::RecordStat("load_cycles", kCycles);
}

TEST(ModuleFile, ManyActivationsOverGrowingAndShrinkingSelections) {
  // Sixty curves; each run selects a different leading number of them.
  std::vector<testing::CurveSpec> curves;
  for (int c = 0; c < 60; ++c) {
    const double x = c * 0.25;
    curves.push_back({{{x, 0, 0}, {x + 1, 1, 0}, {x + 2, 0, 1}, {x + 3, 2, 2}}, 1u});
  }
  const host::Scene scene = testing::SceneOf(curves);
  std::vector<std::string> expected;  // by the number of selected curves
  for (std::size_t k = 0; k <= curves.size(); ++k) {
    expected.push_back(TotalText(testing::SceneOf(
        std::vector<testing::CurveSpec>(curves.begin(), curves.begin() + static_cast<std::ptrdiff_t>(k)))));
  }
  const std::int64_t liveBefore = testing::LiveNothrowBlocks();
  Loaded loaded = Load();
  ASSERT_NE(loaded.activate, nullptr) << loaded.error;
  SimHost host(scene);
  std::size_t selected = 0;
  host.polygonHook = [&](std::size_t index, PolygonInfo& info, std::vector<PointId>&) {
    if (index >= selected) info.flags &= ~kPolygonSelected;
  };
  constexpr int kActivations = 10000;
  std::uint64_t state = 12345;
  for (int run = 0; run < kActivations; ++run) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    selected = static_cast<std::size_t>((state >> 33) % (curves.size() + 1));
    host.ClearMessages();
    host.ClearLog();
    ASSERT_EQ(host.Activate(loaded.activate), 0);
    ASSERT_EQ(LastMessage(host), expected[selected]) << "run " << run << " with " << selected << " curves";
    // The queue holds at most its slot array and one point array a slot.
    ASSERT_LE(testing::LiveNothrowBlocks() - liveBefore, 1 + 120) << "run " << run;
  }
  ASSERT_EQ(host.Violation(), "");
  host::UnloadModule(loaded.module);
  EXPECT_EQ(testing::LiveNothrowBlocks(), liveBefore);
  testing::RecordStat("activations", kActivations);
}

}  // namespace
}  // namespace curvetally
