// What each route of the run primitive can make: a setting only another
// route makes does not compile, and the host's two settings only the
// simulated host in this process makes are refused by the command line,
// naming the setting.
#include <gtest/gtest.h>

#include "tests/support/Run.h"

namespace curvetally {
namespace {

template <typename Setup>
concept BendsRecords = requires(Setup s) { s.here.polygonHook; };
template <typename Setup>
concept FailsAllocations = requires(Setup s) { s.fault; };
template <typename Setup>
concept ForcesAMeasurement = requires(Setup s) { s.measure; };
template <typename Setup>
concept TakesArguments = requires(Setup s) { s.extraArguments; };

static_assert(BendsRecords<testing::InProcessSetup> && BendsRecords<testing::ModuleFileSetup> &&
              !BendsRecords<testing::CommandLineSetup> && !BendsRecords<testing::RunSetup>);
static_assert(FailsAllocations<testing::ModuleFileSetup> && !FailsAllocations<testing::InProcessSetup> &&
              !FailsAllocations<testing::CommandLineSetup> && !FailsAllocations<testing::RunSetup>);
static_assert(ForcesAMeasurement<testing::InProcessSetup> && !ForcesAMeasurement<testing::ModuleFileSetup> &&
              !ForcesAMeasurement<testing::CommandLineSetup>);
static_assert(TakesArguments<testing::CommandLineSetup> && !TakesArguments<testing::ModuleFileSetup> &&
              !TakesArguments<testing::InProcessSetup>);

TEST(RouteSettings, TheCommandLineRefusesWhatOnlyTheHostInThisProcessMakes) {
  struct Case {
    host::HostSettings host;
    const char* error;
  };
  const Case cases[] = {
      {{.missingPoints = {0}}, "the command line cannot set host.missingPoints"},
      {{.missingBorrowed = {"Info Messages 2"}}, "the command line cannot set host.missingBorrowed"},
  };
  for (const Case& c : cases) {
    testing::CommandLineSetup setup;
    setup.host = c.host;
    EXPECT_EQ(testing::Run(setup).error, c.error);
    // ... and so does every route picked at run time for the command line.
    EXPECT_EQ(testing::Run(testing::Route::commandLine, setup).error, c.error);
  }
}

}  // namespace
}  // namespace curvetally
