// The records and entries the host modeler hands to a plug-in module, and the
// records the module hands back, with what each side promises.
//
// The protocol. Each rule has a name in brackets and says whose promise it
// is: (host) what the module may rely on, (module) what the host may rely
// on. The simulated host (host/SimHost.cpp) keeps the host's promises in how
// it serves a module (it overwrites each record it handed out once that
// record's life is over, so a module that kept one shows a wrong total) and
// checks the module's, naming the rule a module broke in its violation
// message. Within one activation the command calls, in this order: the
// service lookups, begin, one polygon scan, point-info lookups, one info
// message, done.
//
// [one-thread]        (host) The host calls the module's entries one at a
//                     time, on its own thread: the activation, and the scan
//                     callback inside it. (module) The module calls the host's
//                     entries only on that thread, inside the activation.
//                     Nothing is guarded by a lock.
// [lookup-name]       (module) A service is looked up by a non-null,
//                     NUL-terminated name.
// [edit-single]       (module) At most one mesh edit is open: begin is called
//                     only while none is open.
// [edit-state]        (module) Every edit entry gets, first, the `state` of
//                     the MeshEditOps record that begin returned.
// [edit-open]         (module) Edit entries (scan, point info, done) are
//                     called only while that edit is open: from begin's
//                     non-null answer until done.
// [edit-closed]       (module) The activation returns with no edit open: a
//                     module that began an edit calls done before it returns.
// [scan-single]       (module) A polygon scan is never started inside a
//                     polygon scan.
// [done-outside-scan] (module) done is never called inside a polygon scan
//                     (from the callback).
// [scan-layers]       (module) The command scans the selected layers only
//                     (kSelectedLayers).
// [polygon-read-now]  (host) A PolygonInfo record, its point-ID array and its
//                     surface name are the host's, valid only during the
//                     callback call that hands them over.
// [point-read-now]    (host) A PointInfo record is the host's, valid only
//                     until the next call into the host: the module copies the
//                     position out at once.
// [point-ids]         (module) Point info is asked only for point IDs the host
//                     gave in a polygon record of the same edit; (host) they
//                     stay valid until done.
// [info-texts]        (module) An info message takes two non-null,
//                     NUL-terminated texts; (host) it copies them before it
//                     returns.
//
// Every host entry uses the C calling convention; on 32-bit Windows that has
// to be spelled out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/HostIds.h"

#if defined(_WIN32) && !defined(_WIN64)
#define CT_HOSTCALL __cdecl
#else
#define CT_HOSTCALL
#endif

namespace curvetally {

// Four-character type codes, first letter in the most significant byte.
constexpr std::uint32_t kCurveTypeCode = 0x43555256u;  // 'CURV'

// Polygon flag bits.
constexpr std::uint32_t kPolygonSelected = 1u << 0;
constexpr std::uint32_t kLastPointIsContinuity = 1u << 2;
constexpr std::uint32_t kFirstPointIsContinuity = 1u << 3;

// What the host tells about one polygon during a scan. Lifetime: only during
// the callback call it is handed to [polygon-read-now]; the module keeps its
// own copy of whatever it needs later (the point IDs, by value).
struct PolygonInfo {
  PolygonId polygonId;
  const void* unread1;
  const void* unread2;
  std::uint32_t flags;
  std::int32_t pointCount;
  const PointId* points;
  const char* surfaceName;
  std::uint32_t typeCode;
};

// What the host tells about one point; only the position is read. Lifetime:
// until the next call into the host [point-read-now].
struct PointInfo {
  const void* unread[4];
  double position[3];
};

extern "C" {
// The host's global function: the service record named `serviceName`, or
// null when the host lacks it. Pre: a non-null name [lookup-name]; on the
// host's thread, inside an activation [one-thread]. `useFlag` kUseBorrow
// borrows the service for the moment, kUseAcquire acquires it for longer
// use: the record stays valid after the activation. For "Product Info" the
// answer is a 32-bit product word in place of a pointer.
using HostGlobalFunction = void*(CT_HOSTCALL*)(const char* serviceName, int useFlag);
// The module's polygon-scan callback, called by the host once per polygon of
// the scanned layers before the scan returns, on the host's thread. `polygon`
// is valid only during the call [polygon-read-now]; inside it the module
// calls neither done [done-outside-scan] nor another scan [scan-single].
// Answering 0 lets the scan go on; any other value ends it.
using PolygonScanCallback = std::int32_t(CT_HOSTCALL*)(void* userData, const PolygonInfo* polygon);
}

// An open mesh edit, as begin returns it. Lifetime: valid from begin until
// done; after done the module never touches it again [edit-open]. Every
// entry takes `state` first [edit-state].
struct MeshEditOps {
  void* state;
  const void* unread1;
  // Ends the edit. Pre: the edit is open [edit-open], outside any scan
  // [done-outside-scan]. kEditNoError and kSelectionUnchanged end it with no
  // error and the selection as it was. Post: the edit is closed; the record
  // is not used again.
  void(CT_HOSTCALL* done)(void* state, int errorCode, int selectionFlags);
  const void* unread3;
  const void* unread4;
  const void* unread5;
  // Calls `callback(userData, polygon)` once per polygon of `layers`
  // (kSelectedLayers [scan-layers]) before it returns. Pre: the edit is open,
  // no scan is running [scan-single]. The result is the host's code; the
  // command does not use it. Post: the point IDs seen stay valid for point
  // info until done [point-ids].
  int(CT_HOSTCALL* polygonScan)(void* state, PolygonScanCallback callback, void* userData, int layers);
  // The point's record. Pre: the edit is open, `point` came from a polygon
  // record of this edit [point-ids]. Post: non-null for such a point (the
  // module still checks); valid until the next call into the host
  // [point-read-now].
  const PointInfo*(CT_HOSTCALL* pointInfo)(void* state, PointId point);
};

// The `layers` argument of polygonScan that selects the selected layers.
constexpr int kSelectedLayers = 3;

// The arguments of beginMeshEdit the command passes: no per-point or
// per-polygon buffer of the module's, and the user's current selection
// decides which elements count as selected.
constexpr int kNoPointBuffer = 0;
constexpr int kNoPolygonBuffer = 0;
constexpr int kUserSelection = 1;
// The arguments of done the command passes: no error, the selection left as
// it is.
constexpr int kEditNoError = 0;
constexpr int kSelectionUnchanged = 0;

// The command's local record, handed to each activation; the host's, valid
// during that activation.
struct CommandLocal {
  const void* unread[4];
  // Opens a mesh edit. Pre: none is open [edit-single]. Post: the open edit,
  // or null when the host refuses one; a non-null edit must be ended with
  // done before the activation returns [edit-closed].
  MeshEditOps*(CT_HOSTCALL* beginMeshEdit)(int pointBufferSize, int polygonBufferSize, int selectionMode);
};

// The "Info Messages 2" service; acquired, so valid after the activation.
struct MessageFuncs {
  // Shows both texts in one message. Pre: two non-null texts [info-texts],
  // on the host's thread inside an activation. The result, if any, is not
  // used.
  void(CT_HOSTCALL* info)(const char* first, const char* second);
};

// Use flags of the host's global function.
constexpr int kUseBorrow = 0;
constexpr int kUseAcquire = 1;

// What a module exports.
extern "C" {
// The command's activation: the host calls it each time the user runs the
// command, on the host's thread, one call at a time [one-thread]. `local` is
// the CommandLocal record; `serverData` is not read. Returns 0 (ran, or the
// binding failed and nothing was done), 1 (the version is not 3) or 2 (no
// "Info Messages 2"). Post: no edit open [edit-closed]; nothing thrown.
using ActivateFunction = std::int32_t(CT_HOSTCALL*)(std::int32_t version, HostGlobalFunction lookup, void* local,
                                                    void* serverData);
// The start and end hooks: called once after the module is loaded and once
// before it is unloaded; the end hook gets what the start hook returned.
using StartupFunction = void*(CT_HOSTCALL*)();
using ShutdownFunction = void(CT_HOSTCALL*)(void* startValue);
}

// The module's servers: static data, valid while the module is loaded; the
// list ends with a record whose four fields are all zero.
struct ServerRecord {
  const char* className;
  const char* serverName;
  ActivateFunction activate;
  const void* tagInfo;
};

// The record exported as _mod_descrip: static data, valid while the module is
// loaded; the host reads it before it calls anything of the module.
struct ModuleDescriptor {
  std::uint32_t syncCode;
  std::uint32_t formatVersion;
  std::uint32_t platformCode;
  StartupFunction startup;
  ShutdownFunction shutdown;
  const ServerRecord* servers;
};

constexpr std::uint32_t kModuleSyncCode = 0x04121994u;
constexpr std::uint32_t kModuleFormatVersion = 3;
constexpr std::uint32_t kModulePlatformCode = 0x300;
constexpr std::int32_t kCommandInterfaceVersion = 3;
constexpr const char* kDescriptorSymbol = "_mod_descrip";
constexpr const char* kCommandClass = "CommandSequence";
constexpr const char* kCommandName = "CurveTally";

}  // namespace curvetally

#include "module/HostLayout.h"
