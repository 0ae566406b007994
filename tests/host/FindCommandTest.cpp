// The host's reading of a server list, records with missing names included.
#include <gtest/gtest.h>

#include <string>

#include "host/FindCommand.h"

namespace curvetally {
namespace {

std::int32_t CT_HOSTCALL Activate(std::int32_t, HostGlobalFunction, void*, void*) { return 0; }
std::int32_t CT_HOSTCALL Other(std::int32_t, HostGlobalFunction, void*, void*) { return 1; }

TEST(FindCommand, DescribeSpellsAMissingNameNull) {
  const struct {
    ServerRecord record;
    const char* text;
  } cases[] = {
      {{"CommandSequence", "CurveTally", Activate, nullptr}, R"(class "CommandSequence" name "CurveTally")"},
      {{nullptr, "CurveTally", Activate, nullptr}, R"(class null name "CurveTally")"},
      {{"CommandSequence", nullptr, Activate, nullptr}, R"(class "CommandSequence" name null)"},
      {{nullptr, nullptr, Activate, nullptr}, "class null name null"},
      {{"null", "", Activate, nullptr}, R"(class "null" name "")"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::DescribeServer(c.record), c.text);
}

TEST(FindCommand, PassesOverRecordsWithMissingNames) {
  const ServerRecord servers[] = {
      {nullptr, "CurveTally", Other, nullptr},
      {"CommandSequence", nullptr, Other, nullptr},
      {"CommandSequence", "CurveTally", Activate, nullptr},
      {nullptr, nullptr, nullptr, nullptr},
  };
  const ModuleDescriptor descriptor{kModuleSyncCode, kModuleFormatVersion, kModulePlatformCode, nullptr, nullptr,
                                    servers};
  host::CommandEntry entry;
  std::string error;
  ASSERT_TRUE(host::FindCommand(descriptor, kCommandClass, kCommandName, entry, error)) << error;
  EXPECT_EQ(entry.activate, Activate);
  EXPECT_EQ(entry.serverCount, 3);
}

}  // namespace
}  // namespace curvetally
