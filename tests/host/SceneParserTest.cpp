// The scene grammar's table (SceneGrammar.h) through the parser in-process:
// the text as ParseScene reads it and as LoadSceneFile reads it from a file,
// each accepting it or refusing it at the row's line in the row's words, and
// holding what the row says it holds.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "host/Scene.h"
#include "tests/host/SceneGrammar.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ShownNames.h"

namespace curvetally::testing {
namespace {

// The shortest text that reads back to `value`: "-2.5", "1e-320", "-nan".
std::string Shortest(double value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// What the parser holds, in the form of SceneRow::parsed.
std::string Shown(const host::Scene& scene) {
  std::string shown;
  for (const host::ScenePoint& p : scene.points) {
    shown += "point " + std::to_string(p.id);
    for (const double x : p.position) shown += " " + Shortest(x);
    shown += "\n";
  }
  for (const host::SceneLayer& l : scene.layers)
    shown += "layer " + std::to_string(l.number) + (l.selected ? " selected\n" : " unselected\n");
  for (const host::ScenePolygon& p : scene.polygons) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(p.typeCode));
    shown += "polygon " + std::to_string(p.id) + " " + code + " " + std::to_string(p.flags) + " " + p.surface +
             " layer " + (p.layer < scene.layers.size() ? std::to_string(scene.layers[p.layer].number) : "?") + ":";
    for (const std::uint32_t index : p.points) shown += " " + std::to_string(index);
    shown += "\n";
  }
  return shown;
}

class SceneGrammar : public ::testing::TestWithParam<SceneRow> {};

TEST_P(SceneGrammar, ParserAgrees) {
  const SceneRow& row = GetParam();
  const TempFolder folder("curvetally-scene-parser-");
  const std::string file = (folder.path / (std::string(row.name) + ".scene")).string();
  std::ofstream(file, std::ios::binary) << row.text;
  for (const bool fromFile : {false, true}) {
    const char* how = fromFile ? "LoadSceneFile" : "ParseScene";
    host::Scene scene;
    std::string error;
    const bool accepted =
        fromFile ? host::LoadSceneFile(file, scene, error) : host::ParseScene(row.text, "s.scene", scene, error);
    if (row.total.empty()) {
      EXPECT_FALSE(accepted) << how;
      EXPECT_EQ(error, (fromFile ? ShownName(file) : "s.scene") + ":" + row.refusal) << how;
    } else {
      EXPECT_TRUE(accepted) << how << ": " << error;
      if (!row.parsed.empty()) {
        EXPECT_EQ(Shown(scene), row.parsed) << how;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SceneGrammar, ::testing::ValuesIn(SceneRows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace curvetally::testing
