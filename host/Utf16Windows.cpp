/*
 * Wraps the portable conversions for wide strings by viewing or copying their units one for one,
 * so the same rules decide what is refused. SystemMessage stands apart: it fetches the system's
 * text, trims its line end and fills in the inserts itself.
 */
#include <windows.h>

#include "host/Utf16.h"

namespace curvetally::host {
namespace {

// The system's wide characters are UTF-16 units.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
// The view borrows `wide`, which must be non-null, null-terminated and outlive it.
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
  // No insert arguments are passed, so the system must leave %1 in place. A return of 0 gives
  // "error 5" for code 5.
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                 sizeof text, nullptr);
  std::string why = n != 0 ? std::string(text, n) : "error " + std::to_string(code);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
  // The inserts, left as they are (%1, %2), would read as part of the text.
  for (std::size_t at = why.find('%'); at != std::string::npos; at = why.find('%', at)) {
    std::size_t end = at + 1;
    while (end < why.size() && why[end] >= '0' && why[end] <= '9') ++end;
    if (end == at + 1) {
      ++at;
      continue;
    }
    why.replace(at, end - at, name);
    // Resuming after the name keeps a name such as "a%1" from being expanded again without end.
    at += name.size();
  }
  return why;
}

}  // namespace curvetally::host
