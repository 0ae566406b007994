// The host's reading of a server list, records with missing names included,
// and only within the module's image.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "host/FindCommand.h"

namespace curvetally {
namespace {

std::int32_t CT_HOSTCALL Activate(std::int32_t, HostGlobalFunction, void*, void*) { return 0; }
std::int32_t CT_HOSTCALL Other(std::int32_t, HostGlobalFunction, void*, void*) { return 1; }

TEST(FindCommand, DescribeSpellsAMissingNameNull) {
  std::string controls;  // 600,000 bytes
  std::string shown;     // its first 32, escaped
  for (int i = 0; i < 150000; ++i) controls += "\x1B\a\r\n";
  for (int i = 0; i < 8; ++i) shown += R"(\x1B\x07\r\n)";
  const struct {
    ServerRecord record;
    std::string text;
  } cases[] = {
      {{"CommandSequence", "CurveTally", Activate, nullptr}, R"(class "CommandSequence" name "CurveTally")"},
      {{nullptr, "CurveTally", Activate, nullptr}, R"(class null name "CurveTally")"},
      {{"CommandSequence", nullptr, Activate, nullptr}, R"(class "CommandSequence" name null)"},
      {{nullptr, nullptr, Activate, nullptr}, "class null name null"},
      {{"null", "", Activate, nullptr}, R"(class "null" name "")"},
      // What a terminal would act on is escaped; a long name is cut short.
      {{"\x1B[2J\a", "a\r\nb", Activate, nullptr}, R"(class "\x1B[2J\x07" name "a\r\nb")"},
      {{"CommandSequence", controls.c_str(), Activate, nullptr},
       R"(class "CommandSequence" name ")" + shown + R"(..." (600000 bytes))"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::DescribeServer(c.record), c.text);
}

// Static, so that they lie in this program's image, where FindCommand looks.
const ServerRecord kServers[] = {
    {nullptr, "CurveTally", Other, nullptr},
    {"CommandSequence", nullptr, Other, nullptr},
    {"CommandSequence", "CurveTally", Activate, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
const ModuleDescriptor kDescriptor{kModuleSyncCode, kModuleFormatVersion, kModulePlatformCode, nullptr, nullptr,
                                   kServers};

// A list as long as the image holds is read to its end: no count of records
// stands in for the all-zero one.
ServerRecord manyServers[5001];  // in this program's image; filled by the test
const ModuleDescriptor kManyServers{kModuleSyncCode, kModuleFormatVersion, kModulePlatformCode, nullptr,
                                    nullptr,         manyServers};

// Records with missing names are passed over; a long list is read to its end.
TEST(FindCommand, FindsTheCommandInAnyList) {
  for (int i = 0; i < 5000; ++i)
    manyServers[i] = {"CommandSequence", i == 4999 ? "CurveTally" : "Other", i == 4999 ? Activate : Other, nullptr};
  const struct {
    const ModuleDescriptor* descriptor;
    int serverCount;
  } cases[] = {{&kDescriptor, 3}, {&kManyServers, 5000}};
  for (const auto& c : cases) {
    host::CommandEntry entry;
    std::string error;
    ASSERT_TRUE(host::FindCommand(*c.descriptor, kCommandClass, kCommandName, entry, error)) << error;
    EXPECT_EQ(entry.activate, Activate) << c.serverCount;
    EXPECT_EQ(entry.serverCount, c.serverCount);
    EXPECT_TRUE(entry.listEnds) << c.serverCount;
  }
}

TEST(FindCommand, RefusesADescriptorInNoLoadedModule) {
  const ModuleDescriptor onTheStack = kDescriptor;
  host::CommandEntry entry;
  std::string error;
  EXPECT_FALSE(host::FindCommand(onTheStack, kCommandClass, kCommandName, entry, error));
  EXPECT_EQ(error, "the module's descriptor lies in no loaded module");
  EXPECT_FALSE(entry.descriptorRead);
}

// A readable page followed by one that faults when touched, the image being
// the first: a read past the image crashes the test.
struct GuardedPage {
  GuardedPage() {
    void* pages = ::mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return;
    base = static_cast<unsigned char*>(pages);
    ::mprotect(base + size, size, PROT_NONE);
    host::AddReadable(image, reinterpret_cast<std::uintptr_t>(base), reinterpret_cast<std::uintptr_t>(base + size));
  }
  ~GuardedPage() {
    if (base != nullptr) ::munmap(base, 2 * size);
  }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;
  const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  unsigned char* base = nullptr;
  host::ModuleImage image;
};

// Descriptors whose list, records or names run to the end of the image and
// past it, each at its boundary: what ends exactly at the image's end is read,
// what needs one byte more is an error.
TEST(FindCommand, ReadsOnlyWithinTheImage) {
  constexpr std::size_t kRecord = sizeof(ServerRecord);
  const char* const outside = "CurveTally";  // in this program, not in the page
  const struct {
    const char* name;
    std::size_t records;  // server records placed to end `gap` bytes before the page's end
    std::size_t gap;      // bytes between the last record and the page's end; a negative shift below
    bool straddle;        // the list starts half a record before the page's end
    bool terminated;      // the last record placed is the all-zero one
    int nameAtEnd;        // 0: none; else the first record's class name ends at the page's end, with its
                          // NUL as the last byte (1) or without its NUL (2)
    bool nameOutside;     // the first record's server name lies outside the image
    int descriptorAtEnd;  // 0: near the page's start; 1: ending at the page's end; 2: ending past it
    bool found;
    int serverCount;
    const char* error;
  } cases[] = {
      {"list ends at the image's end", 3, 0, false, true, 0, false, 0, true, 2, ""},
      {"list runs to the image's end", 3, 0, false, false, 0, false, 0, false, 3,
       "the module's server list runs out of its image after 3 records, with no all-zero record"},
      {"all-zero record past the end", 1, 0, true, true, 0, false, 0, false, 0,
       "the module's server list runs out of its image after 0 records, with no all-zero record"},
      {"name ends at the image's end", 2, 64, false, true, 1, false, 0, true, 1, ""},
      {"name runs out of the image", 2, 64, false, true, 2, false, 0, false, 0,
       "the module's server 1 has a class name that runs out of its image"},
      {"name outside the image", 2, 0, false, true, 0, true, 0, false, 0,
       "the module's server 1 has a server name that runs out of its image"},
      {"descriptor ends at the image's end", 2, 64, false, true, 0, false, 1, true, 1, ""},
      {"descriptor runs out of the image", 2, 0, false, true, 0, false, 2, false, 0,
       "the module's descriptor runs out of its image"},
  };
  for (const auto& c : cases) {
    GuardedPage page;
    ASSERT_NE(page.base, nullptr);
    unsigned char* const end = page.base + page.size;
    std::memcpy(page.base, "CommandSequence\0CurveTally\0", 27);
    const auto className = reinterpret_cast<const char*>(page.base);
    const auto serverName = className + 16;
    auto* servers = reinterpret_cast<ServerRecord*>(c.straddle ? end - kRecord / 2 : end - c.gap - c.records * kRecord);
    for (std::size_t i = 0; i < (c.straddle ? 0 : c.records); ++i) {
      const bool last = i + 1 == c.records;
      servers[i] = c.terminated && last ? ServerRecord{} : ServerRecord{className, serverName, Activate, nullptr};
    }
    if (c.nameAtEnd != 0) {
      const std::size_t length = c.nameAtEnd == 1 ? 16 : 15;  // "CommandSequence" and its NUL, or not
      char* name = reinterpret_cast<char*>(end) - length;
      std::memcpy(name, "CommandSequence", length);
      servers[0].className = name;
    }
    if (c.nameOutside) servers[0].serverName = outside;
    const ModuleDescriptor descriptor{kModuleSyncCode, kModuleFormatVersion, kModulePlatformCode, nullptr, nullptr,
                                      servers};
    unsigned char* at = page.base + 64;
    if (c.descriptorAtEnd != 0) at = end - sizeof descriptor + (c.descriptorAtEnd == 2 ? alignof(ModuleDescriptor) : 0);
    auto* placed = reinterpret_cast<ModuleDescriptor*>(at);
    if (c.descriptorAtEnd != 2) *placed = descriptor;
    host::CommandEntry entry;
    std::string error;
    EXPECT_EQ(host::FindCommandIn(*placed, page.image, kCommandClass, kCommandName, entry, error), c.found) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(entry.serverCount, c.serverCount) << c.name;
    EXPECT_EQ(entry.listEnds, c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(entry.activate, Activate) << c.name;
    }
  }
}

}  // namespace
}  // namespace curvetally
