// What the routes share: the choice of one at run time, and the runs and
// scenes as text.
#include "tests/support/Run.h"

#include <charconv>
#include <cstdio>

#include "tests/support/CommandTexts.h"
#include "tests/support/routes/RouteParts.h"

namespace curvetally::testing {

// Run by Route copies the shared settings into the setup type of the chosen route, and that type
// selects the Run overload that does the work; Measured goes straight to the in-process one.
// Describe and DescribeReport build the same one-line form, so a test can compare an actual
// activation with an expected report. SceneText gives the command-line route the scene file it
// writes when the setup names none.
const char* RouteName(Route route) {
  switch (route) {
    case Route::inProcess:
      return "in-process";
    case Route::moduleFile:
      return "the module file";
    case Route::commandLine:
      return "the command line";
  }
  return "?";
}

namespace {

// `setup` as the route's own setup, the route's settings left as they are.
template <typename RouteSetup>
Outcome RunAs(const RunSetup& setup) {
  RouteSetup own;
  // Assigning through the base reference replaces only the RunSetup part, so the members the route
  // adds keep their defaults.
  static_cast<RunSetup&>(own) = setup;
  return Run(own);
}

}  // namespace

Outcome Run(Route route, const RunSetup& setup) {
  switch (route) {
    case Route::inProcess:
      return RunAs<InProcessSetup>(setup);
    case Route::moduleFile:
      return RunAs<ModuleFileSetup>(setup);
    case Route::commandLine:
      return RunAs<CommandLineSetup>(setup);
  }
  // Each enumerator returns above, so only a value cast from outside them gets here.
  return Unable("no such route");
}

MeasureResult Measured(const host::Scene& scene, const harness::MeasurePath& path, const host::HostSettings& settings) {
  InProcessSetup setup;
  setup.scene = scene;
  setup.host = settings;
  setup.measure = path;
  return Run(setup).measured;
}

std::string Describe(const Activation& activation) {
  std::string text = "result " + std::to_string(activation.result);
  if (!activation.messages.empty())
    text += "|" + activation.messages.back().first + "|" + activation.messages.back().second;
  if (activation.messages.size() > 1) text += " (and " + std::to_string(activation.messages.size() - 1) + " more)";
  if (!activation.escaped.empty()) text += " (exception: " + activation.escaped + ")";
  return text;
}

// Has to keep the separators of Describe, since the two strings are compared whole.
std::string DescribeReport(const std::string& text) { return "result 0|" + std::string(kTitle) + "|" + text; }

std::string SceneText(const host::Scene& scene) {
  std::string text;
  char number[64];
  for (const host::ScenePoint& p : scene.points) {
    text += "point " + std::to_string(p.id);
    for (const double c : p.position) {
      // Without a precision, to_chars writes the shortest digits that read back as the same
      // double, whatever the locale. It adds no terminator, hence the string built from the range.
      const auto end = std::to_chars(number, number + sizeof number, c).ptr;
      text += " " + std::string(number, end);
    }
    text += "\n";
  }
  std::size_t layer = SIZE_MAX;
  for (std::size_t l = 0; l < scene.layers.size(); ++l) {
    // Every layer declared, so that one with no polygon keeps its place.
    text += "layer " + std::to_string(scene.layers[l].number) +
            (scene.layers[l].selected ? " selected\n" : " unselected\n");
    layer = l;
  }
  for (const host::ScenePolygon& polygon : scene.polygons) {
    // Polygons keep their order, so a layer line is repeated whenever the layer changes: with two
    // layers declared, polygons in layers 1, 0, 1 repeat the line twice.
    if (polygon.layer != layer) {
      const host::SceneLayer& l = scene.layers[polygon.layer];
      text += "layer " + std::to_string(l.number) + (l.selected ? " selected\n" : " unselected\n");
      layer = polygon.layer;
    }
    std::string type;
    // Highest byte first: 0x41424344 gives "ABCD".
    for (int shift = 24; shift >= 0; shift -= 8) type += static_cast<char>((polygon.typeCode >> shift) & 0xFFu);
    std::snprintf(number, sizeof number, "0x%X", polygon.flags);
    text += "polygon " + std::to_string(polygon.id) + " " + type + " " + number + " " + polygon.surface;
    for (const std::uint32_t index : polygon.points) text += " " + std::to_string(scene.points[index].id);
    text += "\n";
  }
  return text;
}

}  // namespace curvetally::testing
