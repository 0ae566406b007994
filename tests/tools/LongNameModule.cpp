// long-name.p: a module whose first server's name is 600,000 control bytes
// (ESC, BEL, CR, LF in turn), followed by the command's own record, so that a
// test sees --describe escape and shorten what it prints.
#include <cstdint>

#include "module/HostInterface.h"

#if defined(_WIN32)
#define CT_EXPORTED_DATA
#else
#define CT_EXPORTED_DATA __attribute__((visibility("default")))
#endif

namespace {

// In the module's image, filled as the module loads: a constant of this size
// would bloat the file.
char longName[600001];
struct FillName {
  FillName() {
    for (std::uint32_t i = 0; i + 1 < sizeof longName; ++i) longName[i] = "\x1B\a\r\n"[i % 4];
  }
} fillName;

std::int32_t CT_HOSTCALL Activate(std::int32_t, curvetally::HostGlobalFunction, void*, void*) { return 0; }

const curvetally::ServerRecord serverList[] = {
    {curvetally::kCommandClass, longName, Activate, nullptr},
    {curvetally::kCommandClass, curvetally::kCommandName, Activate, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

extern "C" CT_EXPORTED_DATA const curvetally::ModuleDescriptor _mod_descrip;  // NOLINT(bugprone-reserved-identifier)
extern "C" CT_EXPORTED_DATA const curvetally::ModuleDescriptor _mod_descrip = {curvetally::kModuleSyncCode,
                                                                               curvetally::kModuleFormatVersion,
                                                                               curvetally::kModulePlatformCode,
                                                                               nullptr,
                                                                               nullptr,
                                                                               serverList};
