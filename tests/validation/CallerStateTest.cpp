// The real module file called by a host that keeps a floating-point state
// of its own, one row a state, set just before the activation: the command
// must measure under round-to-nearest with no flush-to-zero and no
// denormals-are-zero (as the host's scan, called from inside the run, finds
// the SSE control word), show the independent reference's text, and hand
// the host back its own state on every way a run ends.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <string>

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "tests/support/CommandTexts.h"
#include "tests/support/InProcess.h"
#include "tests/support/Manifest.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/Run.h"

namespace curvetally {
namespace {

#if defined(__i386__) || defined(__x86_64__)


// MXCSR's control bits: rounding, flush-to-zero, denormals-are-zero and the
// exception masks; the flags below them are left out, which the host's own
// arithmetic may raise.
constexpr unsigned kControl = 0xFFC0;
constexpr unsigned kRoundToNearestAllMasked = 0x1F80;
constexpr unsigned kFlushToZero = 1u << 15;
constexpr unsigned kDenormalsAreZero = 1u << 6;

unsigned SseControl() { return _mm_getcsr() & kControl; }

std::string Hex(unsigned control) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", control);
  return text;
}

struct CallerState {
  const char* name;
  int rounding;      // as <cfenv> names it, which sets the x87 unit's too
  unsigned set;      // MXCSR bits set besides
  unsigned control;  // MXCSR's control bits then: rounding in bits 13 and 14
};

const CallerState kStates[] = {
    {"round toward zero", FE_TOWARDZERO, 0, 0x7F80},
    {"round upward", FE_UPWARD, 0, 0x5F80},
    {"round downward", FE_DOWNWARD, 0, 0x3F80},
    {"flush to zero", FE_TONEAREST, kFlushToZero, 0x9F80},
    {"denormals are zero", FE_TONEAREST, kDenormalsAreZero, 0x1FC0},
};

void PrintTo(const CallerState& state, std::ostream* out) { *out << state.name; }

// Corpus scenes: one whose total overflows, which round-toward-zero makes
// 2.68e156 m; one near the top of the range, whose text shows every digit
// of its total; one of ordinary size.
const char* const kScenes[] = {"near-1e308-tangent.scene", "near-1e308-finite.scene", "magnitude-1e+08.scene"};

// The ways a run ends without a total.
struct OtherEnd {
  const char* name;
  host::HostSettings host;
  std::string shown;
};

class CallerStates : public ::testing::TestWithParam<CallerState> {
 protected:
  void SetUp() override { std::fegetenv(&start_); }
  void TearDown() override { std::fesetenv(&start_); }

  // One run with the row's state set just before the activation; the SSE
  // control word the host's scan found (0 when it was not called) and the
  // caller's state after it, before this process's own is put back.
  testing::Outcome RunUnder(testing::ModuleFileSetup setup, unsigned& inScan, unsigned& after, int& roundingAfter) {
    const CallerState& state = GetParam();
    inScan = 0;
    setup.here.polygonHook = [&inScan](std::size_t, PolygonInfo&, std::vector<PointId>&) {
      if (inScan == 0) inScan = SseControl();
    };
    setup.here.beforeActivation = [&state](int) {
      ASSERT_EQ(std::fesetround(state.rounding), 0);
      _mm_setcsr(_mm_getcsr() | state.set);
      ASSERT_EQ(Hex(SseControl()), Hex(state.control)) << "the row's state as set";
    };
    const testing::Outcome run = testing::Run(setup);
    after = SseControl();
    roundingAfter = std::fegetround();
    std::fesetenv(&start_);
    return run;
  }

 private:
  std::fenv_t start_;
};

TEST_P(CallerStates, TheReferenceTotalAndTheCallersStateBack) {
  const unsigned expected = GetParam().control;
  for (const char* file : kScenes) {
    const testing::Expected row = testing::ManifestRow(CURVETALLY_SOURCE_DIR "/tests/corpus/manifest.txt", file);
    ASSERT_FALSE(row.text.empty()) << file;
    testing::ModuleFileSetup setup;
    setup.sceneFile = row.scene;
    unsigned inScan = 0, after = 0;
    int roundingAfter = -1;
    const testing::Outcome run = RunUnder(setup, inScan, after, roundingAfter);
    ASSERT_EQ(run.activations.size(), 1u) << run.error;
    EXPECT_EQ(testing::Describe(run.activations[0]), testing::DescribeReport(row.text)) << file;
    EXPECT_EQ(Hex(inScan), Hex(kRoundToNearestAllMasked)) << file << ": the state the command measured under";
    EXPECT_EQ(Hex(after), Hex(expected)) << file << ": the caller's SSE control word after the run";
    EXPECT_EQ(roundingAfter, GetParam().rounding) << file << ": the caller's rounding mode after the run";
  }
}

TEST_P(CallerStates, TheCallersStateBackOnEveryOtherEnd) {
  const unsigned expected = GetParam().control;
  const OtherEnd ends[] = {
      {"version 2", {.version = 2}, "result 1"},
      {"no message service", {.missingServices = {"Info Messages 2"}}, "result 2"},
      {"no Directory Info", {.missingServices = {"Directory Info"}}, "result 0"},
      {"the edit refused", {.refuseEdit = true}, testing::DescribeReport(testing::kEditRefused)},
  };
  for (const OtherEnd& end : ends) {
    testing::ModuleFileSetup setup;
    setup.scene = testing::SceneOf({{{{0, 0, 0}, {1, 2, 0.5}, {3, 1, -1}}}});
    setup.host = end.host;
    unsigned inScan = 0, after = 0;
    int roundingAfter = -1;
    const testing::Outcome run = RunUnder(setup, inScan, after, roundingAfter);
    ASSERT_EQ(run.activations.size(), 1u) << run.error;
    EXPECT_EQ(testing::Describe(run.activations[0]), end.shown) << end.name;
    EXPECT_EQ(Hex(after), Hex(expected)) << end.name << ": the caller's SSE control word after the run";
    EXPECT_EQ(roundingAfter, GetParam().rounding) << end.name << ": the caller's rounding mode after the run";
  }
}

std::string StateName(const ::testing::TestParamInfo<CallerState>& info) {
  return testing::TestNameOf(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Rows, CallerStates, ::testing::ValuesIn(kStates), StateName);

#else

TEST(CallerStates, NotOnThisProcessor) {
  GTEST_SKIP() << "the rows set SSE's control word, which this processor lacks";
}

#endif

}  // namespace
}  // namespace curvetally
