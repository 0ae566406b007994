// The scene's numbers and codes as the scene reader takes them from their
// tokens, the same on every platform: one reader, the C++ library's, sits
// behind them on every build.
#pragma once

#include <cstdint>
#include <string_view>

namespace curvetally::host {

// Reads a double in strtod's syntax in the C locale, whatever the process
// locale: decimal or hexadecimal, inf, infinity, nan. The whole token,
// correctly rounded (to nearest, ties to even; beyond the range to an
// infinity or a zero), so every build gives the same bits. A NaN's payload,
// nan(123), is read and dropped: the NaN is the quiet one, with its sign.
bool ParseDouble(std::string_view token, double& value);

// Four printable ASCII characters, ! to ~, first in the most significant byte.
bool ParseTypeCode(std::string_view token, std::uint32_t& code);

}  // namespace curvetally::host
