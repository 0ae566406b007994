// Finding a command in a loaded module's descriptor, as the host does: the
// descriptor's codes checked, then its server list walked.
#pragma once

#include <cstdint>
#include <string>

#include "module/HostInterface.h"

namespace curvetally::host {

struct CommandEntry {
  ActivateFunction activate = nullptr;
  int serverCount = 0;  // records before the all-zero one
};

// Checks the descriptor's codes and walks its server list to the all-zero
// record, finding the command `name` of class `className`. On failure
// `error` says why.
bool FindCommand(const ModuleDescriptor& descriptor, const char* className, const char* name, CommandEntry& entry,
                 std::string& error);

// A server record's names as --describe prints them: `class "C" name "N"`,
// with a missing name spelled null, unquoted.
std::string DescribeServer(const ServerRecord& record);

// A 32-bit code as the host's messages spell it: 0x and eight hex digits.
std::string HexCode(std::uint32_t code);

}  // namespace curvetally::host
