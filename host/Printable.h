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

// A token as an error quotes it: escaped as Printable does, in quotes, and
// cut after its first few dozen bytes, with its length, so that a message
// stays short whatever the input: 'abc' or '\x00\x00...' (52428800 bytes).
// Between double quotes for `quote` '"'.
std::string Quoted(std::string_view token, char quote = '\'');

// A file name or an argument as a message names it, at its start: escaped
// as Printable does, unquoted, and cut after its first 128 bytes, with its
// length, so that a message line stays short however long the name is:
// scenes/a.scene, or scenes/aaaa... (122880 bytes). Whole up to 160 bytes.
std::string Named(std::string_view name);

}  // namespace curvetally::host
