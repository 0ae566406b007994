// The command's activation: one whole run, from the host's call to its return.
#pragma once

#include <cstdint>

#include "module/HostInterface.h"

namespace curvetally {

constexpr std::int32_t kActivationDone = 0;
constexpr std::int32_t kActivationBadVersion = 1;
constexpr std::int32_t kActivationNoMessages = 2;

// The work between beginning and ending the mesh edit: measure and show the
// report; editOpen is false when the host refused the edit.
using ActivationWork = void (*)(bool editOpen);

// The activation's steps around `work`: the version check, the message
// service, the binding and the edit. ActivateCommand hands in the shipped
// measurement and report; the in-process runner one that keeps the total.
std::int32_t RunActivation(std::int32_t version, HostGlobalFunction lookup, void* local, ActivationWork work);

extern "C" std::int32_t CT_HOSTCALL ActivateCommand(std::int32_t version, HostGlobalFunction lookup, void* local,
                                                    void* serverData);

}  // namespace curvetally
