#include "host/SceneNumbers.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace curvetally::host {
namespace {

bool IsDigit(char c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Whether a number's exponent, if it has one, is strtod's: one sign at most,
// then decimal digits. (libstdc++'s hexadecimal from_chars also takes "p+-5".)
bool ExponentIsWellFormed(std::string_view number, bool hex) {
  const std::size_t at = number.find_first_of(hex ? "pP" : "eE");
  if (at == std::string_view::npos) return true;
  std::string_view text = number.substr(at + 1);
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether a number from_chars found out of the double range lies above it
// (else below it, where it rounds to zero): whether the place of its first
// nonzero digit, moved by its exponent, is the units place or above. Any
// value out of range is at least 2^1024 or below 2^-1074, so the sign of
// that place alone decides, and the exponent may be read saturated. A hex
// digit's place counts 4 binary places, as its exponent counts binary ones.
bool AboveTheRange(std::string_view number, bool hex) {
  constexpr std::int64_t kFar = std::int64_t{1} << 40;  // beyond any token's length
  const std::size_t exponentAt = number.find_first_of(hex ? "pP" : "eE");
  const std::string_view digits = number.substr(0, exponentAt);
  std::int64_t place = 0;  // of the first nonzero digit, the units place 0
  const std::size_t point = digits.find('.');
  const std::size_t first = digits.find_first_not_of("0.");
  if (first == std::string_view::npos) return false;  // zero is never out of range
  const std::size_t units = point == std::string_view::npos ? digits.size() : point;
  place = first < units ? static_cast<std::int64_t>(units - first - 1) : -static_cast<std::int64_t>(first - units);
  if (hex) place *= 4;
  std::int64_t exponent = 0;
  if (exponentAt != std::string_view::npos) {
    std::string_view text = number.substr(exponentAt + 1);
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    for (const char c : text) exponent = exponent < kFar ? exponent * 10 + (c - '0') : kFar;
    if (negative) exponent = -exponent;
  }
  return place + exponent >= 0;
}

}  // namespace

bool ParseDouble(std::string_view token, double& value) {
  // strtod's syntax in the C locale, read by the C++ library's correctly
  // rounded, locale-free from_chars: an optional sign of either kind, which
  // from_chars does not take ('+') or would take twice ("--1"), then a
  // decimal number, inf, infinity or nan(...), or "0x" and a hexadecimal
  // one, where from_chars would also take inf, nan or a sign after the "0x".
  std::string_view number = token;
  const bool negative = !number.empty() && number[0] == '-';
  if (!number.empty() && (number[0] == '-' || number[0] == '+')) number.remove_prefix(1);
  const bool hex = number.size() >= 2 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X');
  if (hex) number.remove_prefix(2);
  if (number.empty() || number[0] == '-' || number[0] == '+') return false;
  if (hex && !IsDigit(number[0], true) && number[0] != '.') return false;
  // A number's exponent (not inf's or nan's letters) as strtod has it.
  if ((IsDigit(number[0], false) || number[0] == '.') && !ExponentIsWellFormed(number, hex)) return false;
  double magnitude = 0.0;
  const char* const end = number.data() + number.size();
  const auto [stop, ec] =
      std::from_chars(number.data(), end, magnitude, hex ? std::chars_format::hex : std::chars_format::general);
  if (stop != end || (ec != std::errc{} && ec != std::errc::result_out_of_range)) return false;
  // Out of range, from_chars leaves the value unset; strtod rounds it to
  // infinity or to zero, by the value, as round-to-nearest does.
  if (ec == std::errc::result_out_of_range)
    magnitude = AboveTheRange(number, hex) ? std::numeric_limits<double>::infinity() : 0.0;
  value = negative ? -magnitude : magnitude;
  return true;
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
