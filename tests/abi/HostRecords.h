/* The host's records, entry points and calling convention, declared from the
 * host's own description of them and from nothing of the module: so that a
 * change to the module's declarations shows here as the real host would see
 * it, and not as the same change on both sides. Pointers and IDs are one
 * pointer wide; the offsets of the 32-bit host are pinned below. */
#ifndef CURVETALLY_ABI_HOST_RECORDS_H
#define CURVETALLY_ABI_HOST_RECORDS_H

#include <stddef.h>
#include <stdint.h>

/* Every entry, both ways, uses the C calling convention: the caller removes
 * the arguments. On 32-bit Windows that is spelled out. */
#if defined(_WIN32) && defined(__i386__)
#define HOST_ENTRY __cdecl
#else
#define HOST_ENTRY
#endif

typedef const void* HostPointId; /* opaque: the host's own handles */

typedef struct HostPolygonInfo {
  const void* polygonId;
  const void* notRead4;
  const void* notRead8;
  uint32_t flags; /* bit 0 selected; bit 2 the last point, bit 3 the first, is a continuity point */
  int32_t pointCount;
  const HostPointId* points;
  const char* surfaceName;
  uint32_t typeCode; /* 'CURV' = 0x43555256 */
} HostPolygonInfo;

typedef struct HostPointInfo {
  const void* notRead[4];
  double position[3];
} HostPointInfo;

typedef int32_t(HOST_ENTRY* HostScanCallback)(void* userData, const HostPolygonInfo* polygon);

typedef struct HostMeshEditOps {
  void* state;
  const void* notRead4;
  void(HOST_ENTRY* done)(void* state, int errorCode, int selectionFlags);
  const void* notRead12;
  const void* notRead16;
  const void* notRead20;
  int(HOST_ENTRY* polygonScan)(void* state, HostScanCallback callback, void* userData, int layers);
  const HostPointInfo*(HOST_ENTRY* pointInfo)(void* state, HostPointId point);
} HostMeshEditOps;

typedef struct HostCommandLocal {
  const void* notRead[4];
  HostMeshEditOps*(HOST_ENTRY* beginMeshEdit)(int pointBuffer, int polygonBuffer, int selectionMode);
} HostCommandLocal;

typedef struct HostMessageFuncs {
  void(HOST_ENTRY* info)(const char* first, const char* second);
} HostMessageFuncs;

typedef void*(HOST_ENTRY* HostGlobal)(const char* serviceName, int useFlag);
typedef int32_t(HOST_ENTRY* HostActivate)(int32_t version, HostGlobal lookup, void* local, void* serverData);

typedef struct HostServerRecord {
  const char* className;
  const char* serverName;
  HostActivate activate;
  const void* tagInfo;
} HostServerRecord;

typedef struct HostModuleDescriptor {
  uint32_t syncCode;      /* 0x04121994 */
  uint32_t formatVersion; /* 3 */
  uint32_t platformCode;  /* 0x300 */
  void*(HOST_ENTRY* startup)(void);
  void(HOST_ENTRY* shutdown)(void* startValue);
  const HostServerRecord* servers; /* to an all-zero record */
} HostModuleDescriptor;

#if UINTPTR_MAX == 0xFFFFFFFFu
#define HOST_PIN(record, field, at) _Static_assert(offsetof(record, field) == (at), #record "." #field)
HOST_PIN(HostPolygonInfo, polygonId, 0);
HOST_PIN(HostPolygonInfo, flags, 12);
HOST_PIN(HostPolygonInfo, pointCount, 16);
HOST_PIN(HostPolygonInfo, points, 20);
HOST_PIN(HostPolygonInfo, surfaceName, 24);
HOST_PIN(HostPolygonInfo, typeCode, 28);
HOST_PIN(HostPointInfo, position, 16);
HOST_PIN(HostMeshEditOps, state, 0);
HOST_PIN(HostMeshEditOps, done, 8);
HOST_PIN(HostMeshEditOps, polygonScan, 24);
HOST_PIN(HostMeshEditOps, pointInfo, 28);
HOST_PIN(HostCommandLocal, beginMeshEdit, 16);
HOST_PIN(HostMessageFuncs, info, 0);
HOST_PIN(HostServerRecord, activate, 8);
HOST_PIN(HostServerRecord, tagInfo, 12);
HOST_PIN(HostModuleDescriptor, startup, 12);
HOST_PIN(HostModuleDescriptor, shutdown, 16);
HOST_PIN(HostModuleDescriptor, servers, 20);
_Static_assert(sizeof(HostModuleDescriptor) == 24, "six 32-bit fields");
_Static_assert(sizeof(HostServerRecord) == 16, "four 32-bit fields");
#undef HOST_PIN
#endif

#endif
