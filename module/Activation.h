// The command's activation: one whole run, from the host's call to its return.
#pragma once

#include <cstdint>

#include "measure/Measurement.h"
#include "module/HostInterface.h"

namespace curvetally {

constexpr std::int32_t kActivationDone = 0;
constexpr std::int32_t kActivationBadVersion = 1;
constexpr std::int32_t kActivationNoMessages = 2;

// The command's entry, as the server list hands it to the host.
extern "C" std::int32_t CT_HOSTCALL ActivateCommand(std::int32_t version, HostGlobalFunction lookup, void* local,
                                                    void* serverData);

// How a run measures the selection once its edit is open: the command's own
// measurement, or one a test or tool puts in its place (a forced kernel, the
// reference). Called at most once a run, with `data`.
struct SelectionMeasure {
  MeasureResult (*measure)(void* data);
  void* data;
};

// Every step of a run, in order, under the floating-point state the
// command's fixed order needs (module/FloatState.h), the caller's own given
// back on return: checks the version, acquires "Info Messages 2" into
// MessageService, binds the host context, begins the mesh edit, measures
// with `measure` (the edit's refusal is the result when the host refuses
// it), shows the result's report through MessageService while the edit is
// open, and ends the edit. Returns the activation's result.
// ActivateCommand is this with the command's own measurement.
std::int32_t RunActivation(std::int32_t version, HostGlobalFunction lookup, void* local, SelectionMeasure measure);

}  // namespace curvetally
