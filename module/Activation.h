// The command's activation: one whole run, from the host's call to its return.
#pragma once

#include <cstdint>

#include "module/HostInterface.h"

namespace curvetally {

constexpr std::int32_t kActivationDone = 0;
constexpr std::int32_t kActivationBadVersion = 1;
constexpr std::int32_t kActivationNoMessages = 2;

extern "C" std::int32_t CT_HOSTCALL ActivateCommand(std::int32_t version, HostGlobalFunction lookup, void* local,
                                                    void* serverData);

}  // namespace curvetally
