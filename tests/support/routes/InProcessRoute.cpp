// The command's objects linked into this program, run by the harness.
#include "harness/InProcessRun.h"
#include "tests/support/Run.h"
#include "tests/support/routes/RouteParts.h"

namespace curvetally::testing {

Outcome Run(const InProcessSetup& setup) {
  std::string error;
  const host::Scene scene = SceneOf(setup, error);
  if (!error.empty()) return Unable(error);
  host::SimHost host(scene, setup.host);
  host.polygonHook = setup.here.polygonHook;
  Outcome outcome;
  for (int i = 0; i < setup.activations; ++i) {
    if (setup.here.beforeActivation) setup.here.beforeActivation(i);
    host.ClearLog();
    // Counted just before the run, so that Seen copies only the messages this activation adds:
    // with 3 already there, it starts at index 3.
    const std::size_t before = host.Messages().size();
    // Overwritten on each pass: after the loop it holds the last activation's measurement, while
    // `activations` keeps one entry per pass.
    outcome.measured = harness::MeasureInProcess(host, setup.measure);
    outcome.activations.push_back(Seen(host, before));
  }
  outcome.violation = host.Violation();
  return outcome;
}

}  // namespace curvetally::testing
