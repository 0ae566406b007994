// File names and arguments in UTF-16, as Windows has them, and in UTF-8, as
// the rest of the host has them; the conversions are exact or refused, never
// lossy: a replacement character in place of a lone surrogate or of a byte
// that is not UTF-8 would name another file. On Windows also the system's
// error texts for the host's messages.
#pragma once

#include <string>
#include <string_view>

namespace curvetally::host {

// The length of the well-formed UTF-8 sequence at the start of `text` (1
// for ASCII), or 0: none, or an overlong form, an encoded surrogate, a code
// point above U+10FFFF, a stray or missing continuation byte.
std::size_t Utf8SequenceLength(std::string_view text);

// The UTF-16 of `utf8`; false, `utf16` unchanged, when `utf8` is not
// well-formed UTF-8 (an overlong form, an encoded surrogate, a stray byte).
bool Utf16FromUtf8(std::string_view utf8, std::u16string& utf16);

// The UTF-8 of `utf16`; false, `utf8` unchanged, when it holds a lone
// surrogate (one without its other half), which no UTF-8 text can hold.
bool Utf8FromUtf16(std::u16string_view utf16, std::string& utf8);

// `utf16` for a message: UTF-8, with each lone surrogate spelled \uD800.
std::string ShownUtf16(std::u16string_view utf16);

#if defined(_WIN32)
// The same for the system's wide strings, whose units are UTF-16.
bool WideFromUtf8(std::string_view utf8, std::wstring& wide);
bool Utf8FromWide(const wchar_t* wide, std::string& utf8);
std::string ShownWide(const wchar_t* wide);

// The system's text for an error code, on one line; `name` in place of its
// inserts (%1, the file the call was given).
std::string SystemMessage(unsigned long code, std::string_view name = "the file");
#endif

}  // namespace curvetally::host
