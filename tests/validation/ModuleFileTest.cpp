// The real module file, loaded as the host loads it, with its allocations
// failed one by one and its load cycles repeated: it must always return to
// the host, show the right total or say it could not, keep its queue sound
// for the next run, and leave nothing behind when it is unloaded.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/valgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/FailingAllocator.h"
#include "tests/support/InProcess.h"
#include "tests/support/Manifest.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/ShellRun.h"

namespace curvetally {
namespace {

using host::SimHost;

const char* const kOutOfMemory = "not measured: out of memory";

std::string LastMessage(const SimHost& host) {
  return host.Messages().empty() ? "(no message)" : host.Messages().back().second;
}

testing::LoadedCommand Load() { return testing::LoadCommand(CURVETALLY_MODULE_FILE); }

// How one point of the sweep ended, as its process's exit status.
enum SweepEnd : int {
  kSound = 0,   // the failure was injected and everything held
  kPastTheEnd,  // the run made fewer than n allocations: the sweep is done
  kUnsound,     // the child said on stderr what went wrong
};

// Loads the module, runs it with allocation n failed (and every later one
// with `failLater`), then runs it normally and unloads it. Runs in a death
// test's child process, so a crash fails just this point.
int SweepPoint(const host::Scene& scene, const std::string& expected, std::int64_t n, bool failLater) {
  const std::int64_t liveBefore = testing::LiveModuleBlocks();
  testing::LoadedCommand loaded = Load();
  if (loaded.activate == nullptr) {
    std::fprintf(stderr, "the module did not load: %s\n", loaded.error.c_str());
    return kUnsound;
  }
  SimHost host(scene);
  testing::ArmAllocationFailure({n, failLater});
  const std::string failed = testing::Describe(testing::ActivateAndRecord(host, loaded.activate));
  const bool reached = testing::ModuleAllocations() >= n;
  testing::DisarmAllocationFailure();
  const std::string recovered = testing::Describe(testing::ActivateAndRecord(host, loaded.activate));
  const std::string violation = host.Violation();
  host::UnloadModule(loaded.module);
  const std::int64_t blocksLeft = testing::LiveModuleBlocks() - liveBefore;
  bool sound = true;
  const auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    sound = false;
  };
  if (failed != testing::DescribeReport(expected) && failed != testing::DescribeReport(kOutOfMemory))
    fail("the run with the failure showed: " + failed);
  if (recovered != testing::DescribeReport(expected)) fail("the next run showed: " + recovered);
  if (!violation.empty()) fail("the host saw: " + violation);
  if (blocksLeft != 0) fail(std::to_string(blocksLeft) + " blocks left after unload");
  if (!sound) return kUnsound;
  return reached ? kSound : kPastTheEnd;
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
  std::int64_t injected = 0;
  std::int64_t highest = 0;
  for (const bool failLater : {false, true}) {
    const std::int64_t points = testing::FailEachAllocationInTurn([&](std::int64_t n) {
      int status = -1;
      const auto endedSoundly = [&status](int s) {
        status = s;
        return WIFEXITED(s) && (WEXITSTATUS(s) == kSound || WEXITSTATUS(s) == kPastTheEnd);
      };
      EXPECT_EXIT(std::_Exit(SweepPoint(scene, expected, n, failLater)), endedSoundly, "")
          << "failing allocation " << n << (failLater ? " and later" : "");
      // Past the run's last allocation, or a point that failed (said above).
      return WIFEXITED(status) && WEXITSTATUS(status) == kSound;
    });
    injected += points;
    highest = std::max(highest, points);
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
  const host::Scene scene = testing::SceneOf({{{{0, 0, 0}, {1, 2, 0.5}, {3, 1, -1}, {4, 4, 2}, {6, 0, 1}}}});
  const std::int64_t liveBefore = testing::LiveModuleBlocks();
  long residentAt10 = 0;
  constexpr int kCycles = 1000;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    testing::LoadedCommand loaded = Load();
    ASSERT_NE(loaded.activate, nullptr) << loaded.error;
    SimHost host(scene);
    ASSERT_EQ(host.Activate(loaded.activate), 0);
    ASSERT_EQ(LastMessage(host), "14.313727 m") << "cycle " << cycle;
    host::UnloadModule(loaded.module);
    ASSERT_FALSE(host::ModuleResident(CURVETALLY_MODULE_FILE)) << "the module stayed loaded after cycle " << cycle;
    ASSERT_EQ(testing::LiveModuleBlocks(), liveBefore) << "blocks left after cycle " << cycle;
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
  const testing::TempFolder folder("curvetally-leading");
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
  const testing::ShellRun reference = testing::RunShell("'" CURVETALLY_PYTHON "' '" CURVETALLY_SOURCE_DIR
                                                        "/tests/reference/curvelength.py' --leading '" +
                                                            (folder.path / "sixty.scene").string() + "'",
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
  const std::int64_t liveBefore = testing::LiveModuleBlocks();
  testing::LoadedCommand loaded = Load();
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
    ASSERT_LE(testing::LiveModuleBlocks() - liveBefore, 1 + 120) << "run " << run;
  }
  ASSERT_EQ(host.Violation(), "");
  host::UnloadModule(loaded.module);
  EXPECT_EQ(testing::LiveModuleBlocks(), liveBefore);
}

}  // namespace
}  // namespace curvetally
