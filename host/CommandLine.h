// The options of curvetally-host.
#pragma once

#include <string>
#include <vector>

#include "host/SimHost.h"

namespace curvetally::host {

struct CommandLine {
  std::string modulePath;  // empty: curvetally.p beside the program
  std::string scenePath;
  long repeat = 1;
  long reload = 1;
  bool trace = false;
  bool help = false;
  bool describe = false;  // print the module's descriptor; no scene
  HostSettings settings;
};

extern const char* const kUsage;

// False with `error` set for a usage error.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error);

}  // namespace curvetally::host
