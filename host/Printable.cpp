#include "host/Printable.h"

#include <cstdio>

namespace curvetally::host {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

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
    } else if (const std::size_t n = c >= 0x80 ? Utf8Length(text.substr(i)) : 0;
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

std::string Quoted(std::string_view token) {
  constexpr std::size_t kShown = 32;
  std::size_t cut = token.size();
  if (token.size() > kShown + 8) {
    cut = kShown;
    // Not inside a UTF-8 sequence.
    while (cut > kShown - 3 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;
  }
  // Appended piece by piece: GCC 12 warns wrongly on a chain of operator+.
  std::string quoted = "'";
  quoted += Printable(token.substr(0, cut));
  if (cut == token.size()) return quoted += "'";
  quoted += "...' (";
  quoted += std::to_string(token.size());
  return quoted += " bytes)";
}

}  // namespace curvetally::host
