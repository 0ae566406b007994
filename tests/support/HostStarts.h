// Whether this machine can start a host at all: a Windows build's host under
// a Wine loader that is missing here, or that the kernel refuses, cannot
// (scripts/wine.sh then says why and exits with status 77). The tests skip
// on that answer; any other failure is left to them, with the host's words.
#pragma once

#include <string>
#include <vector>

namespace curvetally::testing {

// Why `hostCommand` (the program and its first arguments) cannot start here,
// in one line, or "" when it can or fails in another way.
std::string WhyTheHostCannotStart(const std::vector<std::string>& hostCommand);

}  // namespace curvetally::testing
