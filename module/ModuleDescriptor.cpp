// The module's one export: the descriptor the host reads when it loads us.
#include "module/Activation.h"
#include "module/HostInterface.h"

#if defined(_WIN32)
#define CT_EXPORTED_DATA
#else
#define CT_EXPORTED_DATA __attribute__((visibility("default")))
#endif

namespace curvetally {
namespace {

// Any non-null value serves the host; nothing reads it back.
void* CT_HOSTCALL ModuleStartup() { return reinterpret_cast<void*>(std::uintptr_t{4}); }

void CT_HOSTCALL ModuleShutdown(void* /*startValue*/) {}

const ServerRecord serverList[] = {
    {kCommandClass, kCommandName, ActivateCommand, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace
}  // namespace curvetally

// The name is the host's; the leading underscore is part of it.
extern "C" CT_EXPORTED_DATA const curvetally::ModuleDescriptor _mod_descrip;  // NOLINT(bugprone-reserved-identifier)
extern "C" CT_EXPORTED_DATA const curvetally::ModuleDescriptor _mod_descrip = {
    curvetally::kModuleSyncCode, curvetally::kModuleFormatVersion, curvetally::kModulePlatformCode,
    curvetally::ModuleStartup,   curvetally::ModuleShutdown,       curvetally::serverList,
};
