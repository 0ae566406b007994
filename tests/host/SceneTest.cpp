#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "host/Scene.h"

namespace curvetally::host {
namespace {

TEST(Scene, ReadsStatementsLayersAndComments) {
  Scene scene;
  std::string error;
  const char* text =
      "# a comment\n"
      "point 7 1 -2.5 0x1.8p1   # trailing comment\n"
      "\tpoint 4294967295 inf -nan 1e-320\r\n"
      "\n"
      "polygon 1 CURV 0x0000000D Default 7 4294967295 7\n"
      "layer 5 unselected\n"
      "polygon 2 FACE 1 Skin\n"
      "layer 1 selected\n"
      "polygon 3 PTCH 4294967295 Skin 7\n";
  ASSERT_TRUE(ParseScene(text, "t.scene", scene, error)) << error;
  ASSERT_EQ(scene.points.size(), 2u);
  EXPECT_EQ(scene.points[0].position[1], -2.5);
  EXPECT_EQ(scene.points[0].position[2], 3.0);
  EXPECT_EQ(scene.points[1].position[0], HUGE_VAL);
  EXPECT_TRUE(std::isnan(scene.points[1].position[1]));
  EXPECT_EQ(scene.points[1].position[2], 1e-320);
  ASSERT_EQ(scene.polygons.size(), 3u);
  EXPECT_EQ(scene.polygons[0].typeCode, 0x43555256u);
  EXPECT_EQ(scene.polygons[0].flags, 13u);
  EXPECT_EQ(scene.polygons[0].points, (std::vector<std::uint32_t>{0, 1, 0}));
  EXPECT_TRUE(scene.layers[scene.polygons[0].layer].selected);
  EXPECT_FALSE(scene.layers[scene.polygons[1].layer].selected);
  EXPECT_EQ(scene.polygons[2].layer, scene.polygons[0].layer);  // back in layer 1
  EXPECT_EQ(scene.polygons[2].flags, 0xFFFFFFFFu);
}

TEST(Scene, ReadsNumbersAsStrtodDoesInTheCLocale) {
  const struct {
    const char* token;
    double value;
  } cases[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"+1.5", 1.5},
      {"1e308", 1e308},
      {"1e999", HUGE_VAL},
      {"-1e999", -HUGE_VAL},
      {"1e-999", 0.0},
      {"0x1p-1074", 0x1p-1074},
      {"-0X1.fp3", -15.5},
      {"INF", HUGE_VAL},
      {"-Infinity", -HUGE_VAL},
      {".5", 0.5},
      {"5.", 5.0},
      {"1000000000.000001", 1000000000.000001},
  };
  for (const auto& c : cases) {
    double value = 12345;
    ASSERT_TRUE(ParseDouble(c.token, value)) << c.token;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(c.value)) << c.token;
  }
  for (const char* bad : {"", "-", "1,5", "1.5.2", "0x", "--1", "+-1", "1e", "abc", "1 "}) {
    double value;
    EXPECT_FALSE(ParseDouble(bad, value)) << bad;
  }
}

TEST(Scene, BadLinesNameTheFileAndLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"vertex 1 0 0 0", "s.scene:1: unknown statement 'vertex'"},
      {"point 1 0 0", "s.scene:1: point takes ID X Y Z, got 3 values"},
      {"point 1 0 0 0 0", "s.scene:1: point takes ID X Y Z, got 5 values"},
      {"point -1 0 0 0", "s.scene:1: bad point ID '-1'"},
      {"point 4294967296 0 0 0", "s.scene:1: bad point ID '4294967296'"},
      {"point 1 0 zero 0", "s.scene:1: bad coordinate 'zero'"},
      {"point 1 0 0 0\npoint 1 1 1 1", "s.scene:2: point 1 declared twice"},
      {"\n\npolygon 1 CURV 1 Default 9", "s.scene:3: unknown point 9"},
      {"polygon 1 CURVE 1 Default", "s.scene:1: polygon type must be four ASCII characters, not 'CURVE'"},
      {"polygon 1 CURV 0x1G Default", "s.scene:1: bad polygon flags '0x1G'"},
      {"polygon 1 CURV -1 Default", "s.scene:1: bad polygon flags '-1'"},
      {"polygon 1 CURV 1", "s.scene:1: polygon takes ID TYPE FLAGS SURFACE [POINT-ID ...]"},
      {"polygon 1 CURV 1 A\npolygon 1 CURV 1 B", "s.scene:2: polygon 1 declared twice"},
      {"layer 2", "s.scene:1: layer takes NUMBER selected|unselected"},
      {"layer 2 hidden", "s.scene:1: layer state must be selected or unselected, not 'hidden'"},
      {"layer x selected", "s.scene:1: bad layer number 'x'"},
      {"layer 2 selected\nlayer 2 unselected", "s.scene:2: layer 2 declared both selected and unselected"},
      {"polygon 1 CURV 1 A\nlayer 1 unselected", "s.scene:2: layer 1 declared both selected and unselected"},
  };
  for (const auto& c : cases) {
    Scene scene;
    std::string error;
    EXPECT_FALSE(ParseScene(c.text, "s.scene", scene, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST(Scene, MissingFileIsNamed) {
  Scene scene;
  std::string error;
  EXPECT_FALSE(LoadSceneFile("/nonexistent/x.scene", scene, error));
  EXPECT_EQ(error, "/nonexistent/x.scene: cannot open the scene file");
}

}  // namespace
}  // namespace curvetally::host
