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

#include "host/FindCommand.h"
#include "host/ModuleLoader.h"
#include "measure/ReferenceLength.h"
#include "tests/support/Contained.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/InProcess.h"
#include "tests/support/ReportText.h"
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
  return testing::ReportTextOf(testing::MeasureInProcess(scene, MeasureCurvesReference).total);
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

// What a child sends back from one point of the sweep.
struct SweepPoint {
  bool loaded;
  bool reached;                 // the run made at least n allocations
  testing::ShownRun failed;     // the run with the failure
  testing::ShownRun recovered;  // the next, normal run
  std::int64_t blocksLeft;      // after unload
  char problem[256];            // why it did not load, or the host's violation
};

TEST(ModuleFile, EveryFailedAllocationEndsSoundly) {
  const host::Scene scene = GrowingScene();
  const std::string expected = TotalText(scene);
  std::int64_t injected = 0;
  std::int64_t highest = 0;
  for (const bool failLater : {false, true}) {
    for (std::int64_t n = 1;; ++n) {
      const testing::Contained<SweepPoint> child = testing::RunContained([&] {
        SweepPoint point{};
        const std::int64_t liveBefore = testing::LiveNothrowBlocks();
        Loaded loaded = Load();
        point.loaded = loaded.activate != nullptr;
        if (!point.loaded) {
          testing::SetText(point.problem, loaded.error);
          return point;
        }
        SimHost host(scene);
        testing::ArmAllocationFailure({n, failLater});
        point.failed = testing::ActivateAndRecord(host, loaded.activate);
        point.reached = testing::NothrowAllocations() >= n;
        testing::DisarmAllocationFailure();
        point.recovered = testing::ActivateAndRecord(host, loaded.activate);
        testing::SetText(point.problem, host.Violation());
        host::UnloadModule(loaded.module);
        point.blocksLeft = testing::LiveNothrowBlocks() - liveBefore;
        return point;
      });
      const std::string at = "failing allocation " + std::to_string(n) + (failLater ? " and later" : "");
      ASSERT_TRUE(child.end.status == testing::ChildStatus::normal) << at << ": " << testing::Describe(child.end);
      const SweepPoint& point = child.record;
      ASSERT_TRUE(point.loaded) << point.problem;
      EXPECT_STREQ(point.problem, "") << at;
      EXPECT_EQ(point.blocksLeft, 0) << at << ": blocks left after unload";
      const std::string failed = testing::Describe(point.failed);
      EXPECT_TRUE(failed == testing::DescribeReport(expected) || failed == testing::DescribeReport(kOutOfMemory))
          << at << " showed: " << failed;
      EXPECT_EQ(testing::Describe(point.recovered), testing::DescribeReport(expected)) << "after " << at;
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
