// A scene for the simulated host: points, layers and polygons as a scene
// file declares them.
//
//   point ID X Y Z
//   layer NUMBER selected|unselected
//   polygon ID TYPE FLAGS SURFACE [POINT-ID ...]
//
// One statement a line (lines end with LF, CRLF or CR), tokens split by
// spaces or tabs, '#' starts a comment.
// Polygons before the first layer line are in layer 1, selected.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/SceneNumbers.h"

namespace curvetally::host {

struct ScenePoint {
  std::uint32_t id;
  double position[3];
};

struct SceneLayer {
  std::int64_t number;
  bool selected;
};

struct ScenePolygon {
  std::uint32_t id;
  std::uint32_t typeCode;
  std::uint32_t flags;
  std::string surface;
  std::size_t layer;                  // index into Scene::layers
  std::vector<std::uint32_t> points;  // indexes into Scene::points, in curve order
};

struct Scene {
  std::vector<ScenePoint> points;
  std::vector<SceneLayer> layers;
  std::vector<ScenePolygon> polygons;  // in scene order
};

// Parses scene text. On a bad line returns false with "NAME:LINE: what is
// wrong" in `error`, NAME being `fileName`.
bool ParseScene(std::string_view text, std::string_view fileName, Scene& scene, std::string& error);

// Reads and parses a scene file, a line at a time; errors name the file (and
// line). Anything but a regular file is refused ("FILE: cannot read: not a
// regular file"), and records that memory cannot hold give "FILE: out of
// memory".
bool LoadSceneFile(const std::string& path, Scene& scene, std::string& error);

}  // namespace curvetally::host
