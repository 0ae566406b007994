#include "tests/support/InProcess.h"

#include "tests/support/ModuleFile.h"

namespace curvetally::testing {

host::Scene SceneOf(const std::vector<CurveSpec>& curves) {
  host::Scene scene;
  scene.layers.push_back({1, true});
  std::uint32_t polygonId = 1;
  for (const CurveSpec& curve : curves) {
    host::ScenePolygon polygon{polygonId++, kCurveTypeCode, curve.flags, "Default", 0, {}};
    for (const Vec3& p : curve.points) {
      polygon.points.push_back(static_cast<std::uint32_t>(scene.points.size()));
      scene.points.push_back({static_cast<std::uint32_t>(scene.points.size() + 1), {p.x, p.y, p.z}});
    }
    scene.polygons.push_back(std::move(polygon));
  }
  return scene;
}

MeasureResult MeasureInProcess(const host::Scene& scene, const MeasurePath& path) {
  host::SimHost host(scene);
  return testing::MeasureInProcess(host, path);
}

std::vector<std::string> TraceOf(const host::SimHost& host) {
  std::vector<std::string> lines;
  for (const host::HostCall& call : host.Log().calls) lines.push_back(host::TraceLine(call));
  return lines;
}

ShownRun ActivateAndRecord(host::SimHost& host, ActivateFunction activate) {
  host.ClearMessages();
  ShownRun run;
  run.result = ActivateCatching(host, activate, run.escaped);
  run.messages = static_cast<std::int32_t>(host.Messages().size());
  if (!host.Messages().empty()) {
    run.title = host.Messages().back().first;
    run.text = host.Messages().back().second;
  }
  return run;
}

std::string Describe(const ShownRun& run) {
  std::string text = "result " + std::to_string(run.result);
  if (run.messages > 0) text += std::string("|") + run.title + "|" + run.text;
  if (run.messages > 1) text += " (and " + std::to_string(run.messages - 1) + " more)";
  if (!run.escaped.empty()) text += " (exception: " + run.escaped + ")";
  return text;
}

std::string DescribeReport(const std::string& text) { return std::string("result 0|") + kReportTitle + "|" + text; }

}  // namespace curvetally::testing
