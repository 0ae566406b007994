#include "context/HostContext.h"

namespace curvetally {
namespace {

HostContext context;  // zero until the first binding

// The host answers this one with a 32-bit word in place of a pointer.
std::uint32_t ProductWord(HostGlobalFunction lookup) {
  // In a 64-bit build the upper half of the returned pointer is dropped, so only the low 32 bits
  // decide whether the word is zero.
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(lookup("Product Info", kUseBorrow)));
}

}  // namespace

int LookupHostServices(HostGlobalFunction lookup) {
  if (ProductWord(lookup) == 0) return 0;
  // All eight are asked for, in this order, even after a missing one.
  context.dynamicMonitor = lookup("LWM: Dynamic Monitor", kUseBorrow);
  context.stateQuery = lookup("LWM: State Query 3", kUseBorrow);
  context.surfaceFunctions = lookup("Surface Functions", kUseBorrow);
  context.fontList = lookup("LWM: Font List", kUseBorrow);
  context.hostDisplayInfo = lookup("Host Display Info", kUseBorrow);
  context.fileRequest = lookup("File Request", kUseBorrow);
  context.infoMessages = lookup("Info Messages 2", kUseBorrow);
  context.directoryInfo = lookup("Directory Info", kUseBorrow);
  const bool all = context.dynamicMonitor && context.stateQuery && context.surfaceFunctions && context.fontList &&
                   context.hostDisplayInfo && context.fileRequest && context.infoMessages && context.directoryInfo;
  return all ? 1 : 0;  // Same with `all ? 2`: the one caller tests the result against 0.
}

// The command local is stored only on success; after a failure the context keeps the earlier one.
HostContext* BindHostServices(HostGlobalFunction lookup, CommandLocal* local) {
  if (LookupHostServices(lookup) == 0) return nullptr;
  context.commandLocal = local;
  return &context;
}

// A refusal stores null, so a later EndMeshEdit does nothing. Beginning again while an edit is
// open would overwrite its pointer, and that edit could no longer be closed from here.
int BeginMeshEdit(int pointBufferSize, int polygonBufferSize, int selectionMode) {
  context.meshEdit = context.commandLocal->beginMeshEdit(pointBufferSize, polygonBufferSize, selectionMode);
  return context.meshEdit != nullptr ? 1 : 0;
}

// Clearing the pointer makes a second call harmless, so cleanup paths may call this without
// tracking whether the edit was already closed.
void EndMeshEdit(int errorCode, int selectionFlags) {
  MeshEditOps* const edit = context.meshEdit;
  if (edit == nullptr) return;
  edit->done(edit->state, errorCode, selectionFlags);
  context.meshEdit = nullptr;  // the host no longer knows this record
}

// Never null, even before binding; its fields are what may be null.
HostContext* CurrentContext() { return &context; }

int ScanPolygons(PolygonScanCallback callback, void* userData, int layers) {
  MeshEditOps* edit = CurrentContext()->meshEdit;
  return edit->polygonScan(edit->state, callback, userData, layers);
}

const PointInfo* GetPointInfo(PointId point) {
  MeshEditOps* edit = CurrentContext()->meshEdit;
  return edit->pointInfo(edit->state, point);
}

}  // namespace curvetally
