// How the host shows a name in a message, restated from its rule
// (host/README.md): a file name at a message's start whole up to 160 bytes,
// else its first 128 bytes, "..." and its length; a quoted token whole up to
// 40 bytes, else its first 32 the same way; never cut inside a UTF-8
// sequence. The tests' files lie wherever the temporary folder is, so an
// expected message takes a path through these, never as it stands.
// Names of printable text only: the escapes are the host's own tests'.
#pragma once

#include <string>
#include <string_view>

namespace curvetally::testing {

inline std::string ShownCut(std::string_view text, std::size_t whole, std::size_t shown) {
  if (text.size() <= whole) return std::string(text);
  std::size_t cut = shown;
  while (cut > shown - 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

inline std::string Length(std::string_view text, std::size_t whole) {
  return text.size() <= whole ? "" : " (" + std::to_string(text.size()) + " bytes)";
}

// A file name at the start of a message: "scenes/a.scene".
inline std::string ShownName(std::string_view name) { return ShownCut(name, 160, 128) + Length(name, 160); }

// A token between quotes: "'a.scene'".
inline std::string ShownQuoted(std::string_view token, char quote = '\'') {
  return quote + ShownCut(token, 40, 32) + quote + Length(token, 40);
}

}  // namespace curvetally::testing
