// Finding a command in a loaded module's descriptor, as the host does: the
// descriptor's codes checked, then its server list walked, reading only
// inside the module's image.
#pragma once

#include <cstdint>
#include <string>

#include "host/ModuleImage.h"
#include "module/HostInterface.h"

namespace curvetally::host {

struct CommandEntry {
  ActivateFunction activate = nullptr;
  bool descriptorRead = false;  // the descriptor lies in the image
  int serverCount = 0;          // records read, whose names lie in the image
  bool listEnds = false;        // the all-zero record ends them
};

// Checks the descriptor's codes and walks its server list to the all-zero
// record, finding the command `name` of class `className`. The descriptor,
// every record and every name must lie in `image`, and the list must end
// there. On failure `error` says why, and `entry.serverCount` counts the
// records read before it.
bool FindCommandIn(const ModuleDescriptor& descriptor, const ModuleImage& image, const char* className,
                   const char* name, CommandEntry& entry, std::string& error);

// The same within the image of the loaded module that holds `descriptor`.
bool FindCommand(const ModuleDescriptor& descriptor, const char* className, const char* name, CommandEntry& entry,
                 std::string& error);

// A server record's names as --describe prints them: `class "C" name "N"`,
// with a missing name spelled null, unquoted. For a record FindCommand has
// read, so that its names are known to end.
std::string DescribeServer(const ServerRecord& record);

// A 32-bit code as the host's messages spell it: 0x and eight hex digits.
std::string HexCode(std::uint32_t code);

}  // namespace curvetally::host
