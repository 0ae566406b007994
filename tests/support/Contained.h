// Runs a piece of a test in a child process, so that a crash is reported as
// a failure of that case instead of ending the whole test program.
#pragma once

#include <functional>
#include <string>

namespace curvetally::testing {

struct ContainedRun {
  bool exited = false;  // false: killed by a signal (a crash)
  int status = 0;       // the exit status, or the signal number
  std::string output;   // what the body returned
};

ContainedRun RunContained(const std::function<std::string()>& body);

// "exited 0", "exited 3" or "killed by signal 11 (Segmentation fault)".
std::string Describe(const ContainedRun& run);

}  // namespace curvetally::testing
