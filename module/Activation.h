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

// ActivateCommand's steps, in its order. The in-process runner for tests
// and tools takes the same ones, keeping the result where ActivateCommand
// shows it.

// Checks the version, acquires "Info Messages 2" into MessageService and
// binds the host context. True when the run goes on to the edit; otherwise
// the activation returns `result` at once.
bool StartActivation(std::int32_t version, HostGlobalFunction lookup, void* local, std::int32_t& result);
// Begins the run's mesh edit; false when the host refused it.
bool BeginActivationEdit();
// Collects and measures the selected curves with the chosen kernel and shows
// the result through MessageService. Only with the edit open.
void MeasureSelectedCurves();
// Ends the run's edit; does nothing when the host refused it.
void EndActivationEdit();

}  // namespace curvetally
