/*
 * Converts text between UTF-8 and UTF-16 in both directions, strictly where the result is used as
 * data and leniently where it is only shown. The strict converters build into a local string and
 * move it to the caller's only at the end, so a failed call leaves the output as it was. Both
 * readers of UTF-16 step through one decoder that hands back a lone surrogate as itself, and each
 * decides what to do with it. On Windows, thin wrappers carry the same conversions over to
 * wchar_t, and system error codes become text.
 */
#include "host/Utf16.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace curvetally::host {
namespace {

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point of the UTF-16 sequence at `i`, moving `i` past it; a lone
// surrogate is returned as itself.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  const char16_t unit = text[i++];
  // The bounds test comes before the look at the next unit, so a high surrogate ending the text is
  // returned alone. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
  if (IsHigh(unit) && i < text.size() && IsLow(text[i]))
    return 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i++] - 0xDC00);
  return unit;
}

// Expects c to be no surrogate, which both callers check first. U+20AC takes the three-byte branch
// and gives E2 82 AC.
void AppendUtf8(char32_t c, std::string& out) {
  const auto byte = [&](char32_t b) { out += static_cast<char>(b); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | c >> 6);
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | c >> 12);
    byte(0x80 | (c >> 6 & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | c >> 18);
    byte(0x80 | (c >> 12 & 0x3F));
    byte(0x80 | (c >> 6 & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

// Returns 0 for empty text as well as for a malformed or cut-off start. Only the second byte's
// range depends on the lead, so low and high apply to it alone.
std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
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
    // Stray continuation bytes (80 to BF), C0 and C1, which could only begin overlong forms, and
    // F5 and up.
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

bool Utf16FromUtf8(std::string_view utf8, std::u16string& utf16) {
  std::u16string out;
  // An upper bound: one to three bytes become one unit, four become two.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = Utf8SequenceLength(utf8.substr(i));
    if (length == 0) return false;
    // The lead byte's payload bits, then six from each byte after it.
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The mask is 1F, 0F or 07 for lengths 2, 3 and 4.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    i += length;
  }
  utf16 = std::move(out);
  return true;
}

bool Utf8FromUtf16(std::u16string_view utf16, std::string& utf8) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size();) {
    const char32_t c = NextCodePoint(utf16, i);
    if (IsSurrogate(c)) return false;
    AppendUtf8(c, out);
  }
  utf8 = std::move(out);
  return true;
}

std::string ShownUtf16(std::u16string_view utf16) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size();) {
    const char32_t c = NextCodePoint(utf16, i);
    if (IsSurrogate(c)) {
      // Backslash, u, four digits and the terminator take seven bytes; a surrogate never needs
      // more digits.
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
      out += code;
    } else {
      AppendUtf8(c, out);
    }
  }
  return out;
}

#if defined(_WIN32)

namespace {

// The system's wide characters are UTF-16 units.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
// The view borrows the caller's characters and ends at the first null, so the argument must be a
// terminated string.
std::u16string_view Units(const wchar_t* wide) {
  return {reinterpret_cast<const char16_t*>(wide), std::char_traits<wchar_t>::length(wide)};
}

}  // namespace

bool WideFromUtf8(std::string_view utf8, std::wstring& wide) {
  std::u16string units;
  if (!Utf16FromUtf8(utf8, units)) return false;
  wide.assign(units.begin(), units.end());
  return true;
}

bool Utf8FromWide(const wchar_t* wide, std::string& utf8) { return Utf8FromUtf16(Units(wide), utf8); }

std::string ShownWide(const wchar_t* wide) { return ShownUtf16(Units(wide)); }

std::string SystemMessage(unsigned long code, std::string_view name) {
  char text[512];
  // No insert arguments are passed, so the system must leave %1 and its like in place for the loop
  // below.
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                 sizeof text, nullptr);
  std::string why = n != 0 ? std::string(text, n) : "error " + std::to_string(code);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
  // The inserts, left as they are (%1, %2), would read as part of the text.
  for (std::size_t at = why.find('%'); at != std::string::npos; at = why.find('%', at)) {
    std::size_t end = at + 1;
    while (end < why.size() && why[end] >= '0' && why[end] <= '9') ++end;
    if (end == at + 1) {
      // A percent sign with no digits after it is ordinary text and stays.
      ++at;
      continue;
    }
    why.replace(at, end - at, name);
    // Skips the inserted name, so a percent sign inside it is never taken for another insert.
    at += name.size();
  }
  return why;
}

#endif

}  // namespace curvetally::host
