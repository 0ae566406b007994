// The one process-wide record through which the command reaches the host
// during an activation: the command local, the open mesh edit, and the
// services the command insists the host offers.
#pragma once

#include <cstdint>

#include "module/HostInterface.h"

namespace curvetally {

struct HostContext {
  CommandLocal* commandLocal;
  MeshEditOps* meshEdit;  // null exactly while no edit is open
  void* dynamicMonitor;
  void* stateQuery;
  void* surfaceFunctions;
  void* fontList;
  void* hostDisplayInfo;
  void* infoMessages;
  void* fileRequest;
  void* directoryInfo;
};

// Null when the product word is zero or a required service is missing.
HostContext* BindHostServices(HostGlobalFunction lookup, CommandLocal* local);
// 1 when the host offers every required service, else 0.
int LookupHostServices(HostGlobalFunction lookup);
// 1 when the host began an edit, 0 when it refused. Only with no edit open.
int BeginMeshEdit(int pointBufferSize, int polygonBufferSize, int selectionMode);
// Closes the open edit; does nothing when none is open.
void EndMeshEdit(int errorCode, int selectionFlags);
HostContext* CurrentContext();

// Edit operations; only while an edit is open.
int ScanPolygons(PolygonScanCallback callback, void* userData, int layers);
const PointInfo* GetPointInfo(PointId point);

}  // namespace curvetally
