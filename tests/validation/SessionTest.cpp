// Host behaviours in turn within one process: each activation must give the
// result and the message its host's behaviour calls for, and leave the
// module's state right for the next, whatever the run before it met. The
// scenes are corpus scenes (layers, other polygon types, a queue that
// grows), so a report's text is the independent reference's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/Activation.h"
#include "tests/support/InProcess.h"
#include "tests/support/Manifest.h"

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

// Every rule of the activation that a host's setup decides, one a row.
const std::vector<Behaviour>& Behaviours() {
  static const std::vector<Behaviour> rows = {
      {"a host that serves everything", {}, kTotal},
      {"version 2", {.version = 2}, "result 1"},
      {"version 4", {.version = 4}, "result 1"},
      {"no message service", {.missingServices = {"Info Messages 2"}}, "result 2"},
      {"product word 0", {.productWord = 0}, kSilent0},
      {"no LWM: Dynamic Monitor", {.missingServices = {"LWM: Dynamic Monitor"}}, kSilent0},
      {"no LWM: State Query 3", {.missingServices = {"LWM: State Query 3"}}, kSilent0},
      {"no Surface Functions", {.missingServices = {"Surface Functions"}}, kSilent0},
      {"no LWM: Font List", {.missingServices = {"LWM: Font List"}}, kSilent0},
      {"no Host Display Info", {.missingServices = {"Host Display Info"}}, kSilent0},
      {"no File Request", {.missingServices = {"File Request"}}, kSilent0},
      {"no Directory Info", {.missingServices = {"Directory Info"}}, kSilent0},
      {"no service the command uses", {.missingServices = {"Scene Objects"}}, kTotal},
      {"the edit refused",
       {.refuseEdit = true},
       testing::DescribeReport("not measured: the host refused the mesh edit")},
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
      host::SimHost host(scenes[s], behaviour.settings);
      const std::string expected = behaviour.shown == kTotal ? totals[s] : behaviour.shown;
      for (int activation = 1; activation <= 2; ++activation) {
        EXPECT_EQ(testing::Describe(testing::ActivateAndRecord(host, ActivateCommand)), expected)
            << behaviour.name << " on " << files[s] << ", activation " << activation;
      }
      EXPECT_EQ(host.Violation(), "") << behaviour.name << " on " << files[s];
    }
  }
}

}  // namespace
}  // namespace curvetally
