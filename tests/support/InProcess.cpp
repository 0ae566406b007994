/*
 * Turns point lists into a scene for the simulated host, and the host's call log into text lines
 * that tests can compare.
 */
#include "tests/support/InProcess.h"

namespace curvetally::testing {

host::Scene SceneOf(const std::vector<CurveSpec>& curves) {
  host::Scene scene;
  scene.layers.push_back({1, true});
  std::uint32_t polygonId = 1;
  for (const CurveSpec& curve : curves) {
    host::ScenePolygon polygon{polygonId++, kCurveTypeCode, curve.flags, "Default", 0, {}};
    for (const Vec3& p : curve.points) {
      polygon.points.push_back(static_cast<std::uint32_t>(scene.points.size()));
      // Polygons refer to points by index, while ids start at 1: after a curve of four points, the
      // next curve's first point has index 4 and id 5.
      scene.points.push_back({static_cast<std::uint32_t>(scene.points.size() + 1), {p.x, p.y, p.z}});
    }
    scene.polygons.push_back(std::move(polygon));
  }
  return scene;
}

std::vector<std::string> TraceOf(const host::SimHost& host) {
  std::vector<std::string> lines;
  for (const host::HostCall& call : host.Log().calls) lines.push_back(host::TraceLine(call));
  return lines;
}

}  // namespace curvetally::testing
