#include "module/Activation.h"

#include "context/HostContext.h"
#include "measure/MeasureSelectedCurves.h"
#include "measure/Report.h"
#include "module/MessageService.h"

namespace curvetally {

MessageFuncs* MessageService = nullptr;

extern "C" std::int32_t CT_HOSTCALL ActivateCommand(std::int32_t version, HostGlobalFunction lookup, void* local,
                                                    void* /*serverData*/) {
  if (version != kCommandInterfaceVersion) return kActivationBadVersion;
  MessageService = static_cast<MessageFuncs*>(lookup("Info Messages 2", kUseAcquire));
  if (MessageService == nullptr) return kActivationNoMessages;
  if (BindHostServices(lookup, static_cast<CommandLocal*>(local)) == nullptr) return kActivationDone;
  // No point edit or polygon buffers; the user's selection decides.
  if (BeginMeshEdit(0, 0, 1) != 0) {
    MeasureSelectedCurves();
  } else {
    ShowReport({0.0, MeasureFault::editRefused});
  }
  EndMeshEdit(0, 0);
  return kActivationDone;
}

}  // namespace curvetally
