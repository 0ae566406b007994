#include "module/Activation.h"

#include "context/HostContext.h"
#include "measure/CollectAndMeasure.h"
#include "measure/Report.h"
#include "module/MessageService.h"

namespace curvetally {
namespace {

// One info message, while the edit is still open: the title and the total,
// or why there is none.
void ShowReport(const MeasureResult& result) {
  char text[kReportTextSize];
  FormatReport(result, text);
  MessageService->info(kReportTitle, text);
}

}  // namespace

MessageFuncs* MessageService = nullptr;

bool StartActivation(std::int32_t version, HostGlobalFunction lookup, void* local, std::int32_t& result) {
  result = kActivationDone;
  if (version != kCommandInterfaceVersion) {
    result = kActivationBadVersion;
    return false;
  }
  MessageService = static_cast<MessageFuncs*>(lookup("Info Messages 2", kUseAcquire));
  if (MessageService == nullptr) {
    result = kActivationNoMessages;
    return false;
  }
  return BindHostServices(lookup, static_cast<CommandLocal*>(local)) != nullptr;
}

bool BeginActivationEdit() { return BeginMeshEdit(kNoPointBuffer, kNoPolygonBuffer, kUserSelection) != 0; }

void MeasureSelectedCurves() { ShowReport(CollectAndMeasure(ChosenKernel())); }

void EndActivationEdit() { EndMeshEdit(kEditNoError, kSelectionUnchanged); }

extern "C" std::int32_t CT_HOSTCALL ActivateCommand(std::int32_t version, HostGlobalFunction lookup, void* local,
                                                    void* /*serverData*/) {
  std::int32_t result = kActivationDone;
  if (!StartActivation(version, lookup, local, result)) return result;
  if (BeginActivationEdit()) {
    MeasureSelectedCurves();
  } else {
    // The refusal is shown in place of a total, so the user is never left
    // without a message.
    ShowReport({0.0, MeasureFault::editRefused});
  }
  EndActivationEdit();
  return kActivationDone;
}

}  // namespace curvetally
