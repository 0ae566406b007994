// A test tool's entry point with its arguments in UTF-8 on every build: on
// Windows taken from the system in UTF-16 (the narrow ones are in the ANSI
// code page, which cannot name every file), one with no exact UTF-8 (a lone
// surrogate) refused, as the host refuses it.
#pragma once

#if defined(_WIN32)
#include <cstdio>
#include <string>
#include <vector>

#include "host/Utf16.h"

#define CURVETALLY_UTF8_MAIN(tool, body)                                                    \
  int wmain(int argc, wchar_t** wide) {                                                     \
    std::vector<std::string> args(static_cast<std::size_t>(argc));                         \
    for (int i = 0; i < argc; ++i) {                                                        \
      if (!curvetally::host::Utf8FromWide(wide[i], args[static_cast<std::size_t>(i)])) {  \
        std::fprintf(stderr, tool ": argument %d holds a lone UTF-16 surrogate\n", i);      \
        return 2;                                                                           \
      }                                                                                     \
    }                                                                                       \
    std::vector<char*> argv;                                                                \
    for (std::string& arg : args) argv.push_back(arg.data());                               \
    return body(argc, argv.data());                                                         \
  }
#else
#define CURVETALLY_UTF8_MAIN(tool, body) \
  int main(int argc, char** argv) { return body(argc, argv); }
#endif
