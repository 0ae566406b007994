// Turns bytes into a scene, odd host records and host behaviour, and runs
// whole activations of the command in-process against the simulated host.
// Any crash, sanitizer report or wrong total is a finding.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "curves/CollectCurve.h"
#include "harness/ReferenceLength.h"
#include "measure/Report.h"
#include "module/Activation.h"
#include "tests/support/InProcess.h"
#include "tests/support/RandomScenes.h"

namespace {

using namespace curvetally;

void Finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "finding: %s: %s\n", what, detail.c_str());
  std::abort();
}

// What the fuzzer may do to one polygon's record on its way to the module.
struct RecordChange {
  std::uint8_t kind;  // 0: none; 1: negative count; 2: huge count; 3: no array; 4: no surface; 5: fewer points
  std::int32_t value;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  host::Scene scene;
  scene.layers.push_back({1, true});
  scene.layers.push_back({2, false});
  const std::size_t pointCount = input.ConsumeIntegralInRange<std::size_t>(1, 64);
  for (std::size_t p = 0; p < pointCount; ++p) {
    host::ScenePoint point{static_cast<std::uint32_t>(p + 1), {}};
    for (double& c : point.position) {
      c = input.ConsumeBool() ? static_cast<double>(input.ConsumeIntegralInRange<int>(-1000, 1000)) / 8.0
                              : input.ConsumeFloatingPoint<double>();
    }
    scene.points.push_back(point);
  }
  std::vector<RecordChange> changes;
  const std::size_t polygonCount = input.ConsumeIntegralInRange<std::size_t>(0, 24);
  for (std::size_t q = 0; q < polygonCount; ++q) {
    host::ScenePolygon polygon{static_cast<std::uint32_t>(q + 1), kCurveTypeCode, 0, "Default", 0, {}};
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0) polygon.typeCode = input.ConsumeIntegral<std::uint32_t>();
    polygon.flags = input.ConsumeBool() ? input.ConsumeIntegral<std::uint32_t>()
                                        : input.ConsumeIntegralInRange<std::uint32_t>(0, 15);
    polygon.layer = input.ConsumeIntegralInRange<int>(0, 5) == 0 ? 1 : 0;
    const std::size_t n = input.ConsumeIntegralInRange<std::size_t>(0, 40);
    for (std::size_t k = 0; k < n; ++k)
      polygon.points.push_back(
          input.ConsumeIntegralInRange<std::uint32_t>(0, static_cast<std::uint32_t>(pointCount - 1)));
    scene.polygons.push_back(std::move(polygon));
    changes.push_back({input.ConsumeIntegralInRange<std::uint8_t>(0, 12), input.ConsumeIntegral<std::int32_t>()});
  }
  host::HostSettings settings;
  const std::uint8_t behaviour = input.ConsumeIntegral<std::uint8_t>();
  if (behaviour % 16 == 1) settings.version = input.ConsumeIntegral<std::int32_t>();
  if (behaviour % 16 == 2)
    settings.missingServices = {
        host::kRequiredServices[input.ConsumeIntegralInRange<std::size_t>(0, std::size(host::kRequiredServices) - 1)]};
  if (behaviour % 16 == 3) settings.productWord = 0;
  if (behaviour % 16 == 4) settings.refuseEdit = true;
  if (behaviour % 16 == 5) settings.missingPoints = {input.ConsumeIntegralInRange<std::uint32_t>(0, 63)};
  const int activations = 1 + input.ConsumeIntegralInRange<int>(0, 2);

  host::SimHost host(scene, settings);
  // Whether a changed record reached the measurement; a change to a polygon
  // the command passes over (not a curve, or not selected) leaves the total.
  bool changed = false;
  host.polygonHook = [&](std::size_t index, PolygonInfo& info, std::vector<PointId>&) {
    const RecordChange& change = changes[index];
    const bool collected = info.typeCode == kCurveTypeCode && (info.flags & kPolygonSelected) != 0;
    switch (change.kind) {
      case 1:
        info.pointCount = change.value < 0 ? change.value : -1 - change.value;
        changed = changed || collected;
        break;
      case 2:
        info.pointCount = kMaxCurvePoints + 1 + (change.value & 0xFFFF);
        changed = changed || collected;
        break;
      case 3:
        info.points = nullptr;
        if (info.pointCount != 0) changed = changed || collected;
        break;
      case 4:
        info.surfaceName = nullptr;
        break;
      case 5:  // the host tells of fewer points than it has
        if (info.pointCount > 0)
          info.pointCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(change.value) %
                                                      static_cast<std::uint32_t>(info.pointCount));
        break;
      default:
        break;
    }
  };
  for (int a = 0; a < activations; ++a) {
    host.ClearMessages();
    const std::int32_t result = host.Activate(ActivateCommand);
    if (result < 0 || result > 2) Finding("activation result", std::to_string(result));
    if (!host.Violation().empty()) Finding("protocol violation", host.Violation());
    if (host.Messages().size() > 1) Finding("messages", std::to_string(host.Messages().size()));
  }
  // Unless a changed record was collected, the message must be the reference's.
  if (!changed && !host.Messages().empty() && settings.missingPoints.empty()) {
    host.polygonHook = [&](std::size_t index, PolygonInfo& info, std::vector<PointId>& ids) {
      const RecordChange& change = changes[index];
      if (change.kind == 5 && info.pointCount > 0)
        info.pointCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(change.value) %
                                                    static_cast<std::uint32_t>(ids.size()));
    };
    const MeasureResult reference = harness::MeasureInProcess(host, MeasureCurvesReference);
    char text[kReportTextSize];
    FormatReport(settings.refuseEdit ? MeasureResult{0.0, MeasureFault::editRefused} : reference, text);
    if (host.Messages().back().second != text) Finding("total", host.Messages().back().second + " vs " + text);
  }
  return 0;
}
