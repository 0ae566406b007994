// The records and entries the host modeler hands to a plug-in module, and the
// records the module hands back. Every host entry uses the C calling
// convention; on 32-bit Windows that has to be spelled out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "curves/HostIds.h"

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

// What the host tells about one polygon during a scan; valid only inside the
// callback it is handed to.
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

// What the host tells about one point; only the position is read.
struct PointInfo {
  const void* unread[4];
  double position[3];
};

extern "C" {
using HostGlobalFunction = void*(CT_HOSTCALL*)(const char* serviceName, int useFlag);
using PolygonScanCallback = std::int32_t(CT_HOSTCALL*)(void* userData, const PolygonInfo* polygon);
}

// An open mesh edit. Every entry takes `state` first.
struct MeshEditOps {
  void* state;
  const void* unread1;
  void(CT_HOSTCALL* done)(void* state, int errorCode, int selectionFlags);
  const void* unread3;
  const void* unread4;
  const void* unread5;
  int(CT_HOSTCALL* polygonScan)(void* state, PolygonScanCallback callback, void* userData, int layers);
  const PointInfo*(CT_HOSTCALL* pointInfo)(void* state, PointId point);
};

// The `layers` argument of polygonScan that selects the selected layers.
constexpr int kSelectedLayers = 3;

// The command's local record, handed to each activation.
struct CommandLocal {
  const void* unread[4];
  MeshEditOps*(CT_HOSTCALL* beginMeshEdit)(int pointBufferSize, int polygonBufferSize, int selectionMode);
};

// The "Info Messages 2" service.
struct MessageFuncs {
  void(CT_HOSTCALL* info)(const char* first, const char* second);
};

// Use flags of the host's global function.
constexpr int kUseBorrow = 0;
constexpr int kUseAcquire = 1;

// What a module exports.
extern "C" {
using ActivateFunction = std::int32_t(CT_HOSTCALL*)(std::int32_t version, HostGlobalFunction lookup, void* local,
                                                    void* serverData);
using StartupFunction = void*(CT_HOSTCALL*)();
using ShutdownFunction = void(CT_HOSTCALL*)(void* startValue);
}

struct ServerRecord {
  const char* className;
  const char* serverName;
  ActivateFunction activate;
  const void* tagInfo;
};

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
