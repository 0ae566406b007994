// The scene grammar (host/README.md, "Scene files") as one table, one row a
// scene text and its answer, worked out by hand from the grammar. Two
// programs run every row: host_tests through the parser in-process
// (SceneParserTest.cpp), host_cli_tests through curvetally-host on its
// command line and the independent reference (SceneGrammarTest.cpp).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace curvetally::testing {

struct SceneRow {
  const char* name;
  std::string text;
  std::string total;    // the report's text; empty when the scene is refused
  std::string refusal;  // else "LINE: what is wrong", as the host says it after the file's name
  // What the parser holds after an accepted text, one line a record in its
  // order ("point ID X Y Z", "layer NUMBER selected", "polygon ID TYPE-CODE
  // FLAGS SURFACE layer NUMBER: POINT-INDEX ..."), numbers as the shortest
  // text that reads back to them; empty where the total alone is the answer.
  std::string parsed = "";
};

const std::vector<SceneRow>& SceneRows();

// A row by its name in a failure's message.
inline void PrintTo(const SceneRow& row, std::ostream* out) { *out << row.name; }

}  // namespace curvetally::testing
