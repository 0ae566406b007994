// Pins every host record's size and the offsets the host relies on, for the
// 32-bit target the host really is and for the 64-bit native build, so that a
// layout drift fails the build instead of a user's session.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/HostInterface.h"

#if UINTPTR_MAX == 0xFFFFFFFFu
#define CT_PIN(record, field, at32, at64) static_assert(offsetof(record, field) == (at32), #record "." #field)
#define CT_PIN_SIZE(record, size32, size64) static_assert(sizeof(record) == (size32), #record " size")
#else
#define CT_PIN(record, field, at32, at64) static_assert(offsetof(record, field) == (at64), #record "." #field)
#define CT_PIN_SIZE(record, size32, size64) static_assert(sizeof(record) == (size64), #record " size")
#endif

namespace curvetally {

CT_PIN_SIZE(PointId, 4, 8);
CT_PIN_SIZE(PolygonId, 4, 8);

CT_PIN(PolygonInfo, polygonId, 0, 0);
CT_PIN(PolygonInfo, flags, 12, 24);
CT_PIN(PolygonInfo, pointCount, 16, 28);
CT_PIN(PolygonInfo, points, 20, 32);
CT_PIN(PolygonInfo, surfaceName, 24, 40);
CT_PIN(PolygonInfo, typeCode, 28, 48);
CT_PIN_SIZE(PolygonInfo, 32, 56);

CT_PIN(PointInfo, position, 16, 32);
CT_PIN_SIZE(PointInfo, 40, 56);

CT_PIN(MeshEditOps, state, 0, 0);
CT_PIN(MeshEditOps, done, 8, 16);
CT_PIN(MeshEditOps, polygonScan, 24, 48);
CT_PIN(MeshEditOps, pointInfo, 28, 56);
CT_PIN_SIZE(MeshEditOps, 32, 64);

CT_PIN(CommandLocal, beginMeshEdit, 16, 32);
CT_PIN_SIZE(CommandLocal, 20, 40);

CT_PIN(MessageFuncs, info, 0, 0);

CT_PIN(ModuleDescriptor, syncCode, 0, 0);
CT_PIN(ModuleDescriptor, formatVersion, 4, 4);
CT_PIN(ModuleDescriptor, platformCode, 8, 8);
CT_PIN(ModuleDescriptor, startup, 12, 16);
CT_PIN(ModuleDescriptor, shutdown, 16, 24);
CT_PIN(ModuleDescriptor, servers, 20, 32);
CT_PIN_SIZE(ModuleDescriptor, 24, 40);

CT_PIN(ServerRecord, className, 0, 0);
CT_PIN(ServerRecord, serverName, 4, 8);
CT_PIN(ServerRecord, activate, 8, 16);
CT_PIN(ServerRecord, tagInfo, 12, 24);
CT_PIN_SIZE(ServerRecord, 16, 32);

}  // namespace curvetally

#undef CT_PIN
#undef CT_PIN_SIZE
