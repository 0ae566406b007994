#include "tests/support/InProcess.h"

#include "context/HostContext.h"
#include "curves/CurveQueue.h"
#include "measure/MeasureSelectedCurves.h"

namespace curvetally::testing {
namespace {

MeasureResult measured;
const MeasurePath* measurePath;

// The activation's steps with the report replaced by keeping the result.
std::int32_t CT_HOSTCALL MeasureOnly(std::int32_t, HostGlobalFunction lookup, void* local, void*) {
  measured = {0.0, MeasureFault::editRefused};
  if (BindHostServices(lookup, static_cast<CommandLocal*>(local)) == nullptr) return 0;
  if (BeginMeshEdit(0, 0, 1) != 0) {
    const MeasureFault fault = CollectSelectedCurves();
    if (fault != MeasureFault::none) {
      measured = {0.0, fault};
    } else {
      measured = *measurePath ? (*measurePath)(CurveQueue) : MeasureCurves(CurveQueue);
    }
  }
  EndMeshEdit(0, 0);
  return 0;
}

}  // namespace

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

MeasureResult MeasureInProcess(host::SimHost& host, const MeasurePath& path) {
  measurePath = &path;
  host.Activate(MeasureOnly);
  return measured;
}

MeasureResult MeasureInProcess(const host::Scene& scene, const MeasurePath& path) {
  host::SimHost host(scene);
  return MeasureInProcess(host, path);
}

std::vector<std::string> TraceOf(const host::SimHost& host) {
  std::vector<std::string> lines;
  for (const host::HostCall& call : host.Log().calls) lines.push_back(host::TraceLine(call));
  return lines;
}

}  // namespace curvetally::testing
