#include "host/Printable.h"

#include <cstdio>

#include "host/Utf16.h"

namespace curvetally::host {
namespace {

// C1 controls and the byte-order mark: well-formed, but they show nothing.
bool Invisible(std::string_view sequence) {
  return (sequence[0] == '\xC2' && static_cast<unsigned char>(sequence[1]) < 0xA0) || sequence == "\xEF\xBB\xBF";
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += text[i++];
    } else if (const std::size_t n = c >= 0x80 ? Utf8SequenceLength(text.substr(i)) : 0;
               n != 0 && !Invisible(text.substr(i, n))) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      if (c == '\t') {
        out += "\\t";
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else {
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", c);
        out += code;
      }
      ++i;
    }
  }
  return out;
}

namespace {

// `text` escaped, between `quote`s (none for '\0'), whole up to `whole`
// bytes, else its first `shown` bytes and its length.
std::string Shortened(std::string_view text, std::size_t whole, std::size_t shown, char quote) {
  std::size_t cut = text.size();
  if (text.size() > whole) {
    cut = shown;
    // Not inside a UTF-8 sequence.
    while (cut > shown - 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  // Appended piece by piece: GCC 12 warns wrongly on a chain of operator+.
  std::string out;
  if (quote != '\0') out += quote;
  out += Printable(text.substr(0, cut));
  if (cut != text.size()) out += "...";
  if (quote != '\0') out += quote;
  if (cut == text.size()) return out;
  out += " (";
  out += std::to_string(text.size());
  return out += " bytes)";
}

}  // namespace

std::string Quoted(std::string_view token, char quote) { return Shortened(token, 40, 32, quote); }

std::string Named(std::string_view name) { return Shortened(name, 160, 128, '\0'); }

}  // namespace curvetally::host
