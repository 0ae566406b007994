/*
 * Finds a command's activation function by walking the module's server list, with a bounds check
 * against the image before each read of module memory. FindCommand looks up the image that holds
 * the descriptor and hands over to FindCommandIn, which does the checks and the walk. The entry is
 * filled as the walk goes on, so after a failure it shows how far the reading got.
 */
#include "host/FindCommand.h"

#include <cstdio>
#include <cstring>

#include "host/ModuleLoader.h"
#include "host/Printable.h"

namespace curvetally::host {
namespace {

// A record with only some of these fields null is not the end; the walk goes on past it.
bool IsTerminator(const ServerRecord& record) {
  return record.className == nullptr && record.serverName == nullptr && record.activate == nullptr &&
         record.tagInfo == nullptr;
}

}  // namespace

std::string DescribeServer(const ServerRecord& record) {
  const auto quoted = [](const char* name) { return name != nullptr ? Quoted(name, '"') : "null"; };
  return "class " + quoted(record.className) + " name " + quoted(record.serverName);
}

std::string HexCode(std::uint32_t code) {
  // The text is ten characters and a NUL, so 16 bytes are enough: 0x1A gives 0x0000001A.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", code);
  return text;
}

bool FindCommandIn(const ModuleDescriptor& descriptor, const ModuleImage& image, const char* className,
                   const char* name, CommandEntry& entry, std::string& error) {
  entry = {};
  if (!ImageHolds(image, &descriptor, sizeof descriptor)) {
    error = "the module's descriptor runs out of its image";
    return false;
  }
  entry.descriptorRead = true;
  if (descriptor.syncCode != kModuleSyncCode) {
    error = "the module's synchronisation code is " + HexCode(descriptor.syncCode);
    return false;
  }
  if (descriptor.formatVersion != kModuleFormatVersion) {
    error = "the module's format version is " + std::to_string(descriptor.formatVersion);
    return false;
  }
  if (descriptor.platformCode != kModulePlatformCode) {
    error = "the module's platform code is " + HexCode(descriptor.platformCode);
    return false;
  }
  if (descriptor.servers == nullptr) {
    error = "the module has no server list";
    return false;
  }
  // No count bounds the list: the image does, which holds every record read.
  for (int i = 0;; ++i) {
    // Binding the reference reads nothing yet; the fields may be touched only once the check below
    // has passed.
    const ServerRecord& record = descriptor.servers[i];
    if (!ImageHolds(image, &record, sizeof record)) {
      error = "the module's server list runs out of its image after " + std::to_string(i) +
              " records, with no all-zero record";
      return false;
    }
    if (IsTerminator(record)) {
      entry.listEnds = true;
      // A record whose names match but whose function is null is reported as missing too.
      if (entry.activate == nullptr) error = std::string("the module has no server ") + name + " of class " + className;
      return entry.activate != nullptr;
    }
    for (const char* text : {record.className, record.serverName}) {
      // A null name is allowed and skipped; any other must end inside the image before strcmp may
      // read it.
      if (text != nullptr && !ImageHoldsText(image, text)) {
        error = "the module's server " + std::to_string(i + 1) + " has a " +
                (text == record.className ? "class" : "server") + " name that runs out of its image";
        return false;
      }
    }
    // Counted only after both names pass: if the third record's name is broken, the count stays 2.
    entry.serverCount = i + 1;
    // The first match with a function wins, yet the walk continues, so a broken record further on
    // still fails the search. The function may then already be set, and the return value decides.
    if (record.className != nullptr && record.serverName != nullptr && std::strcmp(record.className, className) == 0 &&
        std::strcmp(record.serverName, name) == 0 && entry.activate == nullptr)
      entry.activate = record.activate;
  }
}

bool FindCommand(const ModuleDescriptor& descriptor, const char* className, const char* name, CommandEntry& entry,
                 std::string& error) {
  ModuleImage image;
  if (!ModuleImageAt(&descriptor, image)) {
    entry = {};
    error = "the module's descriptor lies in no loaded module";
    return false;
  }
  return FindCommandIn(descriptor, image, className, name, entry, error);
}

}  // namespace curvetally::host
