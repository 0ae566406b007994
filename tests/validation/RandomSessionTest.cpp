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

// The seed alone fixes the session, which is what makes a failure replayable. The draws come from
// one generator in sequence, so adding or reordering one changes what the same seed gives.
Session RandomSession(std::uint64_t seed) {
  std::mt19937_64 random(seed ^ 0x5EED5EED5EEDull);
  // Gives 1 to 3 activations; SessionRecord's runs array has room for no more than 3.
  Session session{testing::SceneOf(testing::RandomCurves(seed)), {}, 1 + static_cast<int>(random() % 3)};
  session.scene.layers.push_back({2, false});
  for (host::ScenePolygon& polygon : session.scene.polygons) {
    if (random() % 6 == 0) polygon.layer = 1;               // on an unselected layer
    if (random() % 8 == 0) polygon.typeCode = 0x46414345u;  // FACE
  }
  // At most one host setting departs from its default: cases 0 to 3 change one each, and the other
  // 8 of 12 leave them all alone.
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
  // Looking at the first entry is enough, because RandomSession lists at most one missing service.
  if (s.version != 3) return "result 1";
  if (noMessages) return "result 2";
  if (s.productWord == 0 || !s.missingServices.empty()) return "result 0";
  // A refused edit keeps this initial fault; otherwise the reference measurement replaces the
  // whole result.
  MeasureResult result{0.0, MeasureFault::editRefused};
  if (!s.refuseEdit) result = testing::MeasureInProcess(session.scene, MeasureCurvesReference);
  char text[kReportTextSize];
  FormatReport(result, text);
  return testing::DescribeReport(text);
}

// What a session's child sends back.
struct SessionRecord {
  // A session with fewer than three activations leaves the remaining entries zeroed, and the test
  // does not read them.
  testing::ShownRun runs[3];
  std::uint64_t shippedBits;  // the shipped measurement's total of the scene
  char violation[256];
};

TEST(RandomSessions, MatchTheReference) {
  constexpr std::uint64_t kSeeds = 300;
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const Session session = RandomSession(seed);
    const std::string expected = Expected(session);
    const testing::Contained<SessionRecord> child = testing::RunContained([&] {
      SessionRecord record{};
      host::SimHost host(session.scene, session.settings);
      // One host serves all of the session's activations, so state left by one run can show in the
      // next.
      for (int a = 0; a < session.activations; ++a) record.runs[a] = testing::ActivateAndRecord(host, ActivateCommand);
      testing::SetText(record.violation, host.Violation());
      // This measures the scene without the session's settings, so totals are compared even for a
      // session whose host refuses the edit.
      record.shippedBits = testing::Bits(testing::MeasureInProcess(session.scene).total);
      return record;
    });
    const std::string replay =
        "seed " + std::to_string(seed) + " (RandomSession(" + std::to_string(seed) + ") replays it)";
    // The child's end is checked before its record, since a child that stopped early may have
    // filled in none of it.
    ASSERT_TRUE(child.end.status == testing::ChildStatus::normal) << replay << ": " << testing::Describe(child.end);
    for (int a = 0; a < session.activations; ++a)
      ASSERT_EQ(testing::Describe(child.record.runs[a]), expected) << replay << ", activation " << a + 1;
    ASSERT_STREQ(child.record.violation, "") << replay;
    // Comparing bits catches differences that the report's six decimals hide: 1.0000001 and 1.0
    // both read 1.000000 m.
    ASSERT_EQ(child.record.shippedBits,
              testing::Bits(testing::MeasureInProcess(session.scene, MeasureCurvesReference).total))
        << replay;
  }
  // Reached only when every seed has passed, because a failed ASSERT returns from the test at
  // once.
  testing::RecordStat("cases", kSeeds);
}

}  // namespace
}  // namespace curvetally
