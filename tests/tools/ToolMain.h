// What every test tool shares: its messages, one line on stderr with its
// name first, and its entry point, with the arguments in UTF-8 on every
// build. Each tool's source defines kToolName and names its body in
// CURVETALLY_TOOL_MAIN.
#pragma once

#include <cstdio>
#include <string>

namespace curvetally::tools {

// The tool's name, as its messages and its usage text give it.
extern const char* const kToolName;

// What the tool refuses to do (an input it cannot read, say): one line, status 2.
inline int Refuse(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", kToolName, what.c_str());
  return 2;
}

// A mistake in the arguments: the same, pointing to the usage text.
inline int UsageError(const std::string& what) {
  return Refuse(what + "; see " + kToolName + " --help");
}

}  // namespace curvetally::tools

// On Windows the arguments are taken from the system in UTF-16 (the narrow
// ones are in the ANSI code page, which cannot name every file); one with
// no exact UTF-8 (a lone surrogate) is refused, as the host refuses it.
#if defined(_WIN32)
#include <vector>

#include "host/Utf16.h"

#define CURVETALLY_TOOL_MAIN(body)                                                         \
  int wmain(int argc, wchar_t** wide) {                                                    \
    std::vector<std::string> args(static_cast<std::size_t>(argc));                        \
    for (int i = 0; i < argc; ++i) {                                                       \
      if (!curvetally::host::Utf8FromWide(wide[i], args[static_cast<std::size_t>(i)]))   \
        return curvetally::tools::Refuse("argument " + std::to_string(i) +                 \
                                         " holds a lone UTF-16 surrogate");                \
    }                                                                                      \
    std::vector<char*> argv;                                                               \
    for (std::string& arg : args) argv.push_back(arg.data());                              \
    return body(argc, argv.data());                                                        \
  }
#else
#define CURVETALLY_TOOL_MAIN(body) \
  int main(int argc, char** argv) { return body(argc, argv); }
#endif
