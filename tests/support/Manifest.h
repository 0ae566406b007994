// The corpus manifest (tests/corpus/manifest.txt): each scene with the
// total's 64-bit pattern and the text that the independent reference
// (tests/reference/curvelength.py) computed for it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace curvetally::testing {

struct Expected {
  std::string scene;  // the scene file's path
  std::string bits;   // "0x" and 16 hex digits, or "nan"
  std::string text;   // the message's second text
};

// The rows of `manifest`, with each scene's path made whole.
std::vector<Expected> ReadManifest(const std::filesystem::path& manifest);

// The row of the scene whose file is named `file` ("" text when none is).
Expected ManifestRow(const std::filesystem::path& manifest, const std::string& file);

}  // namespace curvetally::testing
