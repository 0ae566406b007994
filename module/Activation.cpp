#include "module/Activation.h"

#include "context/HostContext.h"
#include "measure/CollectAndMeasure.h"
#include "measure/Report.h"
#include "module/MessageService.h"

namespace curvetally {
namespace {

void MeasureAndReport(bool editOpen) {
  if (editOpen) {
    MeasureSelectedCurves();
  } else {
    ShowReport({0.0, MeasureFault::editRefused});
  }
}

}  // namespace

MessageFuncs* MessageService = nullptr;

std::int32_t RunActivation(std::int32_t version, HostGlobalFunction lookup, void* local, ActivationWork work) {
  if (version != kCommandInterfaceVersion) return kActivationBadVersion;
  MessageService = static_cast<MessageFuncs*>(lookup("Info Messages 2", kUseAcquire));
  if (MessageService == nullptr) return kActivationNoMessages;
  if (BindHostServices(lookup, static_cast<CommandLocal*>(local)) == nullptr) return kActivationDone;
  // No point edit or polygon buffers; the user's selection decides.
  work(BeginMeshEdit(0, 0, 1) != 0);
  EndMeshEdit(0, 0);
  return kActivationDone;
}

extern "C" std::int32_t CT_HOSTCALL ActivateCommand(std::int32_t version, HostGlobalFunction lookup, void* local,
                                                    void* /*serverData*/) {
  return RunActivation(version, lookup, local, MeasureAndReport);
}

}  // namespace curvetally
