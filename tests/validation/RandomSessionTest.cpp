// Seeded random host sessions: random scenes, layers, polygon types and host
// behaviour, a few activations each, every one checked against what the
// reference measurement says. A failure names the seed that replays it.
#include <gtest/gtest.h>

#include <random>

#include "measure/ReferenceLength.h"
#include "measure/Report.h"
#include "module/Activation.h"
#include "tests/support/Contained.h"
#include "tests/support/RandomScenes.h"
#include "tests/support/Stats.h"

namespace curvetally {
namespace {

using host::HostSettings;

struct Session {
  host::Scene scene;
  HostSettings settings;
  int activations;
};

Session RandomSession(std::uint64_t seed) {
  std::mt19937_64 random(seed ^ 0x5EED5EED5EEDull);
  Session session{testing::SceneOf(testing::RandomCurves(seed)), {}, 1 + static_cast<int>(random() % 3)};
  session.scene.layers.push_back({2, false});
  for (host::ScenePolygon& polygon : session.scene.polygons) {
    if (random() % 6 == 0) polygon.layer = 1;               // on an unselected layer
    if (random() % 8 == 0) polygon.typeCode = 0x46414345u;  // FACE
  }
  switch (random() % 12) {
    case 0:
      session.settings.version = random() % 2 == 0 ? 2 : 4;
      break;
    case 1:
      session.settings.missingServices = {host::kRequiredServices[random() % 8]};
      break;
    case 2:
      session.settings.productWord = 0;
      break;
    case 3:
      session.settings.refuseEdit = true;
      break;
    default:
      break;
  }
  return session;
}

// What each activation must return and show, from the reference.
std::string Expected(const Session& session) {
  const HostSettings& s = session.settings;
  const bool noMessages = !s.missingServices.empty() && s.missingServices[0] == std::string("Info Messages 2");
  if (s.version != 3) return "result 1";
  if (noMessages) return "result 2";
  if (s.productWord == 0 || !s.missingServices.empty()) return "result 0";
  MeasureResult result{0.0, MeasureFault::editRefused};
  if (!s.refuseEdit) result = testing::MeasureInProcess(session.scene, MeasureCurvesReference);
  char text[kReportTextSize];
  FormatReport(result, text);
  return std::string("result 0|") + text;
}

TEST(RandomSessions, MatchTheReference) {
  constexpr std::uint64_t kSeeds = 300;
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const Session session = RandomSession(seed);
    const std::string expected = Expected(session);
    const testing::ContainedRun run = testing::RunContained([&] {
      std::string outcome;
      host::SimHost host(session.scene, session.settings);
      for (int a = 0; a < session.activations; ++a) {
        host.ClearMessages();
        std::string one = "result " + std::to_string(host.Activate(ActivateCommand));
        for (const host::InfoMessage& m : host.Messages()) one += "|" + m.second;
        outcome += one + "\n";
      }
      if (!host.Violation().empty()) outcome += "violation: " + host.Violation() + "\n";
      const MeasureResult shipped = testing::MeasureInProcess(session.scene);
      const MeasureResult reference = testing::MeasureInProcess(session.scene, MeasureCurvesReference);
      if (testing::Bits(shipped.total) != testing::Bits(reference.total)) outcome += "totals differ\n";
      return outcome;
    });
    std::string want;
    for (int a = 0; a < session.activations; ++a) want += expected + "\n";
    ASSERT_TRUE(run.exited && run.status == 0) << "seed " << seed << ": " << testing::Describe(run);
    ASSERT_EQ(run.output, want) << "seed " << seed << " (RandomSession(" << seed << ") replays it)";
  }
  testing::RecordStat("cases", kSeeds);
}

}  // namespace
}  // namespace curvetally
