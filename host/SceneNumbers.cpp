#include "host/SceneNumbers.h"

#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <clocale>
#else
#include <locale.h>
#endif

namespace curvetally::host {

bool ParseDouble(std::string_view token, double& value) {
  // strtod in the C locale consumes no other byte (after the white space it
  // skips, which a token never starts with here).
  static constexpr std::string_view kNumberBytes =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.+-()_";
  if (token.empty() || token.find_first_not_of(kNumberBytes) != std::string_view::npos) return false;
  std::string text(token);
#if defined(_WIN32)
  // msvcrt's own conversion reads no hexadecimal floats, inf or nan; the C99
  // strtod of mingw-w64, linked into this program, reads them all but takes
  // the decimal point from the process locale. Given that point for the
  // period, it reads the token as strtod in the C locale does.
  const std::string_view point = std::localeconv()->decimal_point;
  if (point != ".") {
    std::string localized;
    for (const char c : text) {
      if (c == '.') {
        localized.append(point);
      } else {
        localized.push_back(c);
      }
    }
    text = std::move(localized);
  }
  char* end = nullptr;
  value = __mingw_strtod(text.c_str(), &end);
#else
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (cLocale == locale_t{}) return false;
  char* end = nullptr;
  value = strtod_l(text.c_str(), &end, cLocale);
#endif
  return end == text.c_str() + text.size();
}

bool ParseTypeCode(std::string_view token, std::uint32_t& code) {
  if (token.size() != 4) return false;
  code = 0;
  for (const char c : token) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7e) return false;
    code = (code << 8) | byte;
  }
  return true;
}

}  // namespace curvetally::host
