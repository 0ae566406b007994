// The simulated host: serves a module the services, command local and mesh
// edit a real host would, from a scene, and records every call the module
// makes. The first protocol violation it sees is kept for the caller.
//
// Host entries carry no context, so one SimHost is active at a time: the one
// inside Activate.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/CallLog.h"
#include "host/Scene.h"
#include "module/HostInterface.h"

namespace curvetally::host {

struct HostSettings {
  std::int32_t version = kCommandInterfaceVersion;  // passed to the activation
  std::vector<std::string> missingServices;         // names the host lacks
  std::uint32_t productWord = 0x1;                  // 0 makes binding fail
  bool refuseEdit = false;
  std::vector<std::uint32_t> missingPoints;  // point indexes whose info is null
  std::vector<std::string> missingBorrowed;  // names the host lacks only for use flag 0
};

// The eight services a command must find, in the order it asks for them.
inline constexpr const char* kRequiredServices[] = {
    "LWM: Dynamic Monitor", "LWM: State Query 3", "Surface Functions", "LWM: Font List",
    "Host Display Info",    "File Request",       "Info Messages 2",   "Directory Info",
};

struct InfoMessage {
  std::string first;
  std::string second;
};

class SimHost {
 public:
  explicit SimHost(Scene scene, HostSettings settings = {});
  ~SimHost();
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  // One activation, with the version of the settings and `serverData` as
  // the server's data (a module's command does not read it; an in-process
  // caller keeps its state there); the result is logged last. A violation
  // found before stays the one reported.
  std::int32_t Activate(ActivateFunction activate, void* serverData = nullptr);

  const CallLog& Log() const { return log_; }
  void ClearLog() {
    log_.calls.clear();
    pointsFetched_.clear();
  }
  // The scene's index of each point the module asked point info for, in
  // call order, repeats included (the log folds them into one count); a
  // handle the host never gave counts as kUnknownPoint.
  const std::vector<std::uint32_t>& PointsFetched() const { return pointsFetched_; }
  static constexpr std::uint32_t kUnknownPoint = 0xFFFFFFFFu;
  const std::vector<InfoMessage>& Messages() const { return messages_; }
  void ClearMessages() { messages_.clear(); }
  // Empty while the module has kept the protocol; else the first rule it
  // broke: what happened and the rule's name in module/HostInterface.h.
  const std::string& Violation() const { return violation_; }

  // Handles as the module sees them, for tests that build their own records.
  static PointId PointHandle(std::uint32_t pointIndex);

  // Lets a test see or change each polygon record (the scene's polygon
  // `index`) just before the module's callback gets it; the record and its
  // point array are the host's scratch.
  std::function<void(std::size_t index, PolygonInfo&, std::vector<PointId>&)> polygonHook;

 private:
  // The entries in the records the module gets; each passes the call on to
  // the active host.
  static void* CT_HOSTCALL LookupEntry(const char* name, int useFlag);
  static MeshEditOps* CT_HOSTCALL BeginEntry(int pointBufferSize, int polygonBufferSize, int selectionMode);
  static void CT_HOSTCALL DoneEntry(void* state, int errorCode, int selectionFlags);
  static int CT_HOSTCALL ScanEntry(void* state, PolygonScanCallback callback, void* userData, int layers);
  static const PointInfo* CT_HOSTCALL PointInfoEntry(void* state, PointId point);
  static void CT_HOSTCALL InfoEntry(const char* first, const char* second);
  // The "Info Messages 2" record, one for every host: a module keeps it
  // from the activation that acquired it.
  static MessageFuncs messageFuncs_;

  // What each entry does on this host.
  void* Lookup(const char* name, int useFlag);
  MeshEditOps* Begin(int pointBufferSize, int polygonBufferSize, int selectionMode);
  void Done(void* state, int errorCode, int selectionFlags);
  int Scan(void* state, PolygonScanCallback callback, void* userData, int layers);
  const PointInfo* PointInfoFor(void* state, PointId point);
  void Info(const char* first, const char* second);
  bool EditUsable(void* state, const char* entry);
  // Keeps the first violation, naming the rule of module/HostInterface.h it
  // breaks.
  void Violate(const char* rule, const std::string& what);

  Scene scene_;
  HostSettings settings_;
  std::vector<std::vector<PointId>> polygonPoints_;
  CallLog log_;
  std::vector<std::uint32_t> pointsFetched_;
  std::vector<InfoMessage> messages_;
  std::string violation_;
  CommandLocal local_{};
  MeshEditOps edit_{};
  PointInfo pointRecord_{};
  std::string surfaceRecord_;  // the polygon's surface name, overwritten after each callback
  bool editOpen_ = false;
  bool inScan_ = false;
};

}  // namespace curvetally::host
