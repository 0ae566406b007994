// Windows: file names and arguments are UTF-16 to the system and UTF-8 to
// the rest of the host; the system's error texts for its messages.
#pragma once

#if defined(_WIN32)
#include <string>

namespace curvetally::host {

// Empty for text that is not UTF-8 (or empty).
std::wstring Utf16(const std::string& utf8);
std::string Utf8(const wchar_t* utf16);

// The system's text for an error code, on one line.
std::string SystemMessage(unsigned long code);

}  // namespace curvetally::host
#endif
