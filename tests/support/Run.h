// The one way the tests run the command: a scene, the host's settings and
// the faults to inject go in; everything a host can see of the run comes
// out. Each run goes by one of three routes, each with the settings only it
// can make, so that asking a route for another's does not compile:
//   InProcessSetup    the command's objects linked into the test program,
//                     through the harness's in-process runner: the total's
//                     bits, a forced kernel or the reference measurement;
//   ModuleFileSetup   the real module file in a session as the host keeps
//                     one (host/ModuleSession.h), against the simulated host
//                     in this process: failed allocations, the blocks the
//                     module holds, the records the host hands over;
//   CommandLineSetup  curvetally-host as a user runs it, with --trace (under
//                     Wine for a Windows build, CURVETALLY_WINDOWS_BUILD).
// A table that runs one row by several routes holds only what every route
// can make (RunSetup) and picks the route by its Route value. Of the host's
// settings, the two only the simulated host in this process can make
// (missingPoints, missingBorrowed) are refused by the command line with one
// message naming the setting. Each route is a source of its own in
// tests/support/routes/.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "harness/InProcessRun.h"
#include "host/Scene.h"
#include "host/SimHost.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/ProgramRun.h"

namespace curvetally::testing {

enum class Route : std::uint8_t { inProcess, moduleFile, commandLine };
const char* RouteName(Route route);

// Lets a run see or change each polygon record just before the module's
// callback gets it (host::SimHost::polygonHook).
using PolygonHook = std::function<void(std::size_t index, PolygonInfo&, std::vector<PointId>&)>;

// What every route can make.
struct RunSetup {
  host::Scene scene;
  std::string sceneFile;  // when set, this file is the scene, as a user names it (the scene above is unused)
  host::HostSettings host;
  int activations = 1;  // in one load; a fault is armed for the first only
};

// The routes that run the simulated host in this process.
struct InThisProcess {
  PolygonHook polygonHook;
  // Called before each activation, from 0, so a case can change what the
  // host hands over from one run to the next.
  std::function<void(int activation)> beforeActivation;
};

struct InProcessSetup : RunSetup {
  InThisProcess here;
  harness::MeasurePath measure;  // the measurement in the command's place
};

struct ModuleFileSetup : RunSetup {
  InThisProcess here;
  Fault fault;         // the module's allocations failed, counted from the load or the first activation's start
  std::string module;  // another module file than the command's
};

// The command line, as a user gives it: the host's own options, then
// "-- SCENE" (the scene file, or the scene written to one). Every argument
// reaches the host as it stands.
struct CommandLineSetup : RunSetup {
  std::string module;                       // another module file than the command's
  std::vector<std::string> extraArguments;  // more arguments, before the scene
  bool sceneless = false;                   // no "-- SCENE" at all: the arguments say everything
  bool trace = true;                        // --trace, its lines read into each activation's trace
  bool defaultModule = false;               // no --module: the host finds its own
  std::vector<std::string> hostCommand;     // another way to start the host (a copy elsewhere, a launcher)
  ProgramSetup process;                     // its folder, environment, limits and where its output goes
};


// One activation as the host saw it.
struct Activation {
  std::int32_t result = -1;
  std::vector<std::string> trace;  // every host call in the --trace spelling, "result R" last
  std::vector<host::InfoMessage> messages;
  std::vector<std::uint32_t> fetched;  // the points asked for, by scene index, in order; not on the command line
  std::string escaped;                 // an exception that left the activation, described
  std::int64_t held = 0;               // module file: the module's blocks held after it, counted from before the load
};

struct Outcome {
  std::string error;  // the run could not be made (a scene that does not load, a module that does not open): why
  std::vector<Activation> activations;
  std::string violation;                                   // the first protocol rule the module broke, if any
  MeasureResult measured{0.0, MeasureFault::editRefused};  // in-process: the last activation's measurement
  // Module file, counted from before the load:
  std::int64_t allocations = 0;          // the module's allocations from arming through the first activation
  std::int64_t largestBlock = 0;         // the largest block the module asked for in the first activation
  std::int64_t leftAfterUnload = 0;      // the module's blocks left after the unload
  bool stayedLoaded = false;             // the module file still mapped after the unload
  std::uintptr_t startValue = 0;         // what the start hook returned, for the end hook
  std::int64_t fetchedAfterRefusal = 0;  // points asked for after the first allocation refused
  // Command line:
  int status = -1;
  std::string out;
  std::string err;   // what stderr held besides the trace (all of it without --trace) and Wine's lines
  std::string wine;  // Wine's own lines on stderr (its debug channels, its loader), printed with the test's output
};

Outcome Run(const InProcessSetup& setup);
Outcome Run(const ModuleFileSetup& setup);
Outcome Run(const CommandLineSetup& setup);
// What every route can make, by the route `route`.
Outcome Run(Route route, const RunSetup& setup);

// The measurement of one in-process run of `scene` on a host set up as
// `settings`, by `path`.
MeasureResult Measured(const host::Scene& scene, const harness::MeasurePath& path = {},
                       const host::HostSettings& settings = {});

// "result R", then "|TITLE|TEXT" of the last message and "(and N more)" when
// there were more, and " (exception: WHAT)" when one left the command: one
// line for comparisons and failure reports.
std::string Describe(const Activation& activation);
// Describe of an activation that returned 0 and showed one report with `text`.
std::string DescribeReport(const std::string& text);

// The scene as scene-file text, the handles as its points' and polygons' IDs.
std::string SceneText(const host::Scene& scene);

}  // namespace curvetally::testing
