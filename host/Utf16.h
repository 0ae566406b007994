// Windows: file names and arguments are UTF-16 to the system and UTF-8 to
// the rest of the host.
#pragma once

#if defined(_WIN32)
#include <string>

namespace curvetally::host {

// Empty for text that is not UTF-8 (or empty).
std::wstring Utf16(const std::string& utf8);
std::string Utf8(const wchar_t* utf16);

}  // namespace curvetally::host
#endif
