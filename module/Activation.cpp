#include "module/Activation.h"

#include "context/HostContext.h"
#include "measure/CollectAndMeasure.h"
#include "measure/Report.h"
#include "module/FloatState.h"
#include "module/MessageService.h"

namespace curvetally {
namespace {

// The command's own measurement: the selected curves with the kernel chosen
// for this processor.
MeasureResult MeasureSelectedCurves(void* /*data*/) { return CollectAndMeasure(ChosenKernel()); }

// One info message, while the edit is still open: the title and the total,
// or why there is none.
void ShowReport(const MeasureResult& result) {
  char text[kReportTextSize];
  FormatReport(result, text);
  MessageService->info(kReportTitle, text);
}

}  // namespace

MessageFuncs* MessageService = nullptr;

std::int32_t RunActivation(std::int32_t version, HostGlobalFunction lookup, void* local, SelectionMeasure measure) {
  // The caller's own state again on every return below.
  const CommandFloatScope floatState;
  if (version != kCommandInterfaceVersion) return kActivationBadVersion;
  MessageService = static_cast<MessageFuncs*>(lookup("Info Messages 2", kUseAcquire));
  if (MessageService == nullptr) return kActivationNoMessages;
  // Same with `return {}`: kActivationDone is 0, the value {} makes.
  if (BindHostServices(lookup, static_cast<CommandLocal*>(local)) == nullptr) return kActivationDone;
  // A refused edit is shown in place of a total, so the user is never left
  // without a message.
  const bool editOpen = BeginMeshEdit(kNoPointBuffer, kNoPolygonBuffer, kUserSelection) != 0;
  ShowReport(editOpen ? measure.measure(measure.data) : MeasureResult{0.0, MeasureFault::editRefused});
  EndMeshEdit(kEditNoError, kSelectionUnchanged);
  return kActivationDone;  // Same with `return {}`: kActivationDone is 0, the value {} makes.
}

extern "C" std::int32_t CT_HOSTCALL ActivateCommand(std::int32_t version, HostGlobalFunction lookup, void* local,
                                                    void* /*serverData*/) {
  return RunActivation(version, lookup, local, {MeasureSelectedCurves, nullptr});
}

}  // namespace curvetally
