// Text from files and arguments made fit for a one-line message.
#pragma once

#include <string>
#include <string_view>

namespace curvetally::host {

// `text` with control bytes, bytes that are not UTF-8, and the invisible
// byte-order mark spelled out (\t, \n, \r, \xHH), so a message shows every
// byte and stays on one line. Other UTF-8 passes unchanged, and so does a
// backslash (Windows paths have them).
std::string Printable(std::string_view text);

}  // namespace curvetally::host
