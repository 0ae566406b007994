// The real module file, loaded as the host loads it, with its allocations
// failed one by one and its load cycles repeated: it must always return to
// the host, show the right total or say it could not, keep its queue sound
// for the next run, and leave nothing behind when it is unloaded.
#include <gtest/gtest.h>
#include <unistd.h>
#include <valgrind/valgrind.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/CommandTexts.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/FaultDriver.h"
#include "tests/support/InProcess.h"
#include "tests/support/Manifest.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/Run.h"
#include "tests/support/ProgramRun.h"

namespace curvetally {
namespace {

using testing::kOutOfMemory;

// Loads the module, runs it with `fault`, then runs it normally and unloads
// it: the run with the fault shows that it is out of memory, and the next
// the total.
testing::PointEnd SweepPoint(const host::Scene& scene, const std::string& expected, const testing::Fault& fault) {
  testing::ModuleFileSetup setup;
  setup.scene = scene;
  setup.activations = 2;
  setup.fault = fault;
  const testing::Outcome run = testing::Run(setup);
  testing::PointEnd end;
  if (!run.error.empty() || run.activations.size() != 2) {
    end.anyRun = "the run was not made: " + run.error + "\n";
    return end;
  }
  const std::string failed = testing::Describe(run.activations[0]);
  const std::string recovered = testing::Describe(run.activations[1]);
  // A refused block shows that the run is out of memory; a run past the
  // last allocation, which refuses none, measures as any would.
  if (failed != testing::DescribeReport(kOutOfMemory)) {
    (failed == testing::DescribeReport(expected) ? end.faulted : end.anyRun) +=
        "the run with the failure showed: " + failed + "\n";
  }
  if (recovered != testing::DescribeReport(expected)) end.anyRun += "the next run showed: " + recovered + "\n";
  if (!run.violation.empty()) end.anyRun += "the host saw: " + run.violation + "\n";
  if (run.leftAfterUnload != 0) end.anyRun += std::to_string(run.leftAfterUnload) + " blocks left after unload\n";
  if (run.stayedLoaded) end.anyRun += "the module stayed loaded\n";
  return end;
}

TEST(ModuleFile, EveryFailedAllocationEndsSoundly) {
  // 33 curves of 2 to 5 points: the queue grows twice, at the 15th and 30th.
  const testing::Expected corpus =
      testing::ManifestRow(CURVETALLY_SOURCE_DIR "/tests/corpus/manifest.txt", "queue-33.scene");
  ASSERT_FALSE(corpus.text.empty());
  host::Scene scene;
  std::string error;
  ASSERT_TRUE(host::LoadSceneFile(corpus.scene, scene, error)) << error;
  const std::string& expected = corpus.text;
  // Each point in a process of its own, so a crash fails just that point.
  testing::FaultCase sweep;
  sweep.isolation = testing::Isolation::childProcess;
  sweep.point = [&](const testing::Fault& fault) { return SweepPoint(scene, expected, fault); };
  sweep.footprint = [&](const testing::Fault& noFault) {
    testing::ModuleFileSetup setup;
    setup.scene = scene;
    setup.fault = noFault;
    const testing::Outcome run = testing::Run(setup);
    return testing::Footprint{run.allocations, run.largestBlock};
  };
  std::int64_t injected = 0;
  std::int64_t highest = 0;
  for (const testing::FaultKind kind : {testing::FaultKind::once, testing::FaultKind::fromThenOn}) {
    const testing::Driven driven = testing::Drive(testing::EachInTurn(kind), sweep);
    EXPECT_TRUE(driven.wrong.empty()) << driven.wrong;
    injected += driven.refusing;
    highest = std::max(highest, driven.refusing);
  }
  std::printf("allocation failure points injected: %lld, the highest N: %lld\n", static_cast<long long>(injected),
              static_cast<long long>(highest));
  EXPECT_GT(highest, 40);  // the sweep really reached the collection's allocations
}

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(ModuleFile, LoadCyclesLeaveNothingBehind) {
  testing::ModuleFileSetup setup;
  setup.scene = testing::SceneOf({{{{0, 0, 0}, {1, 2, 0.5}, {3, 1, -1}, {4, 4, 2}, {6, 0, 1}}}});
  long residentAt10 = 0;
  constexpr int kCycles = 1000;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    const testing::Outcome run = testing::Run(setup);
    ASSERT_EQ(run.activations.size(), 1u) << run.error;
    ASSERT_EQ(testing::Describe(run.activations[0]), testing::DescribeReport("14.313727 m")) << "cycle " << cycle;
    ASSERT_FALSE(run.stayedLoaded) << "the module stayed loaded after cycle " << cycle;
    ASSERT_EQ(run.leftAfterUnload, 0) << "blocks left after cycle " << cycle;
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
}

TEST(ModuleFile, ManyActivationsOverGrowingAndShrinkingSelections) {
  // Sixty curves; each run selects a different leading number of them.
  std::vector<testing::CurveSpec> curves;
  for (int c = 0; c < 60; ++c) {
    const double x = c * 0.25;
    curves.push_back({{{x, 0, 0}, {x + 1, 1, 0}, {x + 2, 0, 1}, {x + 3, 2, 2}}, 1u});
  }
  const host::Scene scene = testing::SceneOf(curves);
  // The text for each leading number of selected curves, from the
  // independent reference (tests/reference/curvelength.py --leading).
  const testing::TempFolder folder("curvetally-leading-");
  {
    std::ofstream file(folder.path / "sixty.scene");
    file.precision(17);
    int point = 0;
    for (std::size_t c = 0; c < curves.size(); ++c) {
      std::string ids;
      for (const Vec3& p : curves[c].points) {
        file << "point " << ++point << ' ' << p.x << ' ' << p.y << ' ' << p.z << '\n';
        ids += ' ' + std::to_string(point);
      }
      file << "polygon " << c + 1 << " CURV 1 Default" << ids << '\n';
    }
  }
  const testing::ProgramRun reference =
      testing::RunProgram({CURVETALLY_PYTHON, CURVETALLY_SOURCE_DIR "/tests/reference/curvelength.py", "--leading",
                           (folder.path / "sixty.scene").string()},
                          folder.path);
  ASSERT_EQ(reference.status, 0) << reference.err;
  std::vector<std::string> expected;  // by the number of selected curves: lines "K BITS TEXT"
  std::istringstream lines(reference.out);
  std::size_t k = 0;
  std::string bits, text;
  while (lines >> k >> bits && std::getline(lines >> std::ws, text)) {
    ASSERT_EQ(k, expected.size());
    expected.push_back(text);
  }
  ASSERT_EQ(expected.size(), curves.size() + 1) << reference.out;
  testing::ModuleFileSetup setup;
  setup.scene = scene;
  constexpr int kActivations = 10000;
  setup.activations = kActivations;
  std::vector<std::size_t> selected;  // by activation
  std::uint64_t state = 12345;
  for (int run = 0; run < kActivations; ++run) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    selected.push_back(static_cast<std::size_t>((state >> 33) % (curves.size() + 1)));
  }
  int activation = 0;
  setup.here.beforeActivation = [&activation](int a) { activation = a; };
  setup.here.polygonHook = [&](std::size_t index, PolygonInfo& info, std::vector<PointId>&) {
    if (index >= selected[static_cast<std::size_t>(activation)]) info.flags &= ~kPolygonSelected;
  };
  const testing::Outcome outcome = testing::Run(setup);
  ASSERT_EQ(outcome.activations.size(), static_cast<std::size_t>(kActivations)) << outcome.error;
  for (int run = 0; run < kActivations; ++run) {
    const testing::Activation& a = outcome.activations[static_cast<std::size_t>(run)];
    const std::size_t k = selected[static_cast<std::size_t>(run)];
    ASSERT_EQ(testing::Describe(a), testing::DescribeReport(expected[k]))
        << "run " << run << " with " << k << " curves";
    // The queue holds at most its slot array and one point array a slot.
    ASSERT_LE(a.held, 1 + 120) << "run " << run;
  }
  ASSERT_EQ(outcome.violation, "");
  EXPECT_EQ(outcome.leftAfterUnload, 0);
}

}  // namespace
}  // namespace curvetally
