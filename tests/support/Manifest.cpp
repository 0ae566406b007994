/*
 * Reads each manifest line as a scene, its bits and the remaining text. A lookup by file name
 * parses the whole manifest again and takes the first match.
 */
#include "tests/support/Manifest.h"

#include <fstream>
#include <sstream>

namespace curvetally::testing {

std::vector<Expected> ReadManifest(const std::filesystem::path& manifest) {
  std::vector<Expected> rows;
  std::ifstream file(manifest);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Expected row;
    fields >> row.scene >> row.bits;
    // The text may hold spaces, so it is the line's whole remainder.
    std::getline(fields >> std::ws, row.text);
    row.scene = (manifest.parent_path() / row.scene).string();
    rows.push_back(row);
  }
  return rows;
}

Expected ManifestRow(const std::filesystem::path& manifest, const std::string& file) {
  for (const Expected& row : ReadManifest(manifest)) {
    if (std::filesystem::path(row.scene).filename() == file) return row;
  }
  return {};
}

}  // namespace curvetally::testing
