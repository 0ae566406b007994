// Where the running program's file is, so its default module is found
// beside it wherever it is started from.
#pragma once

#include <string>

namespace curvetally::host {

// The folder of the running program, with a trailing separator; empty when
// it cannot be told.
std::string ProgramFolder();

}  // namespace curvetally::host
