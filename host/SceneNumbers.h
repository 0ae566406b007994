// The scene's numbers and codes as the scene reader takes them from their
// tokens, the same on every platform: the platform's own conversion sits
// behind them.
#pragma once

#include <cstdint>
#include <string_view>

namespace curvetally::host {

// Reads a double as strtod does in the C locale, whatever the process
// locale: decimal or hexadecimal, inf, infinity, nan. The whole token.
bool ParseDouble(std::string_view token, double& value);

// Four printable ASCII characters, ! to ~, first in the most significant byte.
bool ParseTypeCode(std::string_view token, std::uint32_t& code);

}  // namespace curvetally::host
