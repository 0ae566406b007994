// Host behaviours in turn within one process: each activation must give the
// result and the message its host's behaviour calls for, and leave the
// module's state right for the next, whatever the run before it met. The
// rules themselves are the contract table's; here each way a run can end
// comes once, and what is held is the sequence. The scenes are corpus
// scenes (layers, other polygon types, a queue that grows), so a report's
// text is the independent reference's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CommandTexts.h"
#include "tests/support/Manifest.h"
#include "tests/support/Run.h"

namespace curvetally {
namespace {

using host::HostSettings;

const char* const kManifest = CURVETALLY_SOURCE_DIR "/tests/corpus/manifest.txt";
const char* const kTotal = "";  // the scene's total, as the manifest has it

struct Behaviour {
  const char* name;
  HostSettings settings;
  std::string shown;  // Describe of each activation; kTotal: the report of the scene's total
};

const std::string kSilent0 = "result 0";

// Each way a run can end, once: measured, a bad version, no message
// service, a failed binding at the product word and at the first and the
// last service, a refused edit.
const std::vector<Behaviour>& Behaviours() {
  static const std::vector<Behaviour> rows = {
      {"a host that serves everything", {}, kTotal},
      {"version 2", {.version = 2}, "result 1"},
      {"no message service", {.missingServices = {"Info Messages 2"}}, "result 2"},
      {"product word 0", {.productWord = 0}, kSilent0},
      {"no LWM: Dynamic Monitor", {.missingServices = {"LWM: Dynamic Monitor"}}, kSilent0},
      {"no Directory Info", {.missingServices = {"Directory Info"}}, kSilent0},
      {"the edit refused", {.refuseEdit = true}, testing::DescribeReport(testing::kEditRefused)},
  };
  return rows;
}

TEST(Sessions, EachHostBehaviourInTurnLeavesTheNextRunRight) {
  const char* const files[] = {"mixed-polygons.scene", "queue-33.scene", "five-points-13.scene"};
  std::vector<host::Scene> scenes;
  std::vector<std::string> totals;
  for (const char* file : files) {
    const testing::Expected row = testing::ManifestRow(kManifest, file);
    ASSERT_FALSE(row.text.empty()) << file << " is not in " << kManifest;
    host::Scene scene;
    std::string error;
    ASSERT_TRUE(host::LoadSceneFile(row.scene, scene, error)) << error;
    scenes.push_back(scene);
    totals.push_back(testing::DescribeReport(row.text));
  }
  // Every behaviour after every scene, twice in a row on one host.
  for (std::size_t round = 0; round < std::size(files); ++round) {
    for (std::size_t b = 0; b < Behaviours().size(); ++b) {
      const Behaviour& behaviour = Behaviours()[b];
      const std::size_t s = (round + b) % scenes.size();
      testing::InProcessSetup setup;
      setup.scene = scenes[s];
      setup.host = behaviour.settings;
      setup.activations = 2;
      const testing::Outcome run = testing::Run(setup);
      ASSERT_EQ(run.activations.size(), 2u) << run.error;
      const std::string expected = behaviour.shown == kTotal ? totals[s] : behaviour.shown;
      for (std::size_t activation = 0; activation < 2; ++activation) {
        EXPECT_EQ(testing::Describe(run.activations[activation]), expected)
            << behaviour.name << " on " << files[s] << ", activation " << activation + 1;
      }
      EXPECT_EQ(run.violation, "") << behaviour.name << " on " << files[s];
    }
  }
}

}  // namespace
}  // namespace curvetally
