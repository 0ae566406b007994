// The simulated host catches a module that breaks the protocol.
#include <gtest/gtest.h>

#include "context/HostContext.h"
#include "host/SimHost.h"
#include "tests/support/InProcess.h"

namespace curvetally {
namespace {

using host::SimHost;

// Ignores the lookup, since the edit comes from the activation's local data. The three arguments
// appear in the host's trace as "begin 0 0 1". Callers use the result unchecked, so the host must
// grant the edit.
MeshEditOps* Begin(HostGlobalFunction, void* local) {
  return static_cast<CommandLocal*>(local)->beginMeshEdit(kNoPointBuffer, kNoPolygonBuffer, kUserSelection);
}

// The second begin's result is dropped; done goes through the first edit, so the repeated begin is
// the rule broken here.
std::int32_t CT_HOSTCALL BeginsTwice(std::int32_t, HostGlobalFunction lookup, void* local, void*) {
  MeshEditOps* edit = Begin(lookup, local);
  Begin(lookup, local);
  edit->done(edit->state, kEditNoError, kSelectionUnchanged);
  return 0;
}

// The operations table is still called through after done, so the host must keep it readable for
// the late scan to be reported.
std::int32_t CT_HOSTCALL ScansAfterDone(std::int32_t, HostGlobalFunction lookup, void* local, void*) {
  MeshEditOps* edit = Begin(lookup, local);
  edit->done(edit->state, kEditNoError, kSelectionUnchanged);
  edit->polygonScan(
      edit->state, [](void*, const PolygonInfo*) -> std::int32_t { return 0; }, nullptr, kSelectedLayers);
  return 0;
}

// Global because a lambda passed as a plain function pointer can't capture the edit.
MeshEditOps* scanningEdit;
std::int32_t CT_HOSTCALL ScansInsideAScan(std::int32_t, HostGlobalFunction lookup, void* local, void*) {
  scanningEdit = Begin(lookup, local);
  scanningEdit->polygonScan(
      scanningEdit->state,
      [](void*, const PolygonInfo*) -> std::int32_t {
        // Runs only if the outer scan delivers a polygon, so the scene needs one on a selected
        // layer.
        return scanningEdit->polygonScan(
            scanningEdit->state, [](void*, const PolygonInfo*) -> std::int32_t { return 0; }, nullptr, kSelectedLayers);
      },
      nullptr, kSelectedLayers);
  scanningEdit->done(scanningEdit->state, kEditNoError, kSelectionUnchanged);
  return 0;
}

// No call in here breaks a rule; the violation exists only once the activation has returned, so
// the host has to check after it.
std::int32_t CT_HOSTCALL LeavesTheEditOpen(std::int32_t, HostGlobalFunction lookup, void* local, void*) {
  Begin(lookup, local);
  return 0;
}

// The ID is made up rather than taken from a scan. The host must answer null as well as record the
// violation.
std::int32_t CT_HOSTCALL AsksForAForeignPoint(std::int32_t, HostGlobalFunction lookup, void* local, void*) {
  MeshEditOps* edit = Begin(lookup, local);
  EXPECT_EQ(edit->pointInfo(edit->state, PointId{1}), nullptr);
  edit->done(edit->state, kEditNoError, kSelectionUnchanged);
  return 0;
}

TEST(SimHost, KeepsTheFirstProtocolViolation) {
  const struct {
    ActivateFunction module;
    const char* violation;
  } cases[] = {
      {BeginsTwice, "a mesh edit was begun while one was open (module/HostInterface.h [edit-single])"},
      {ScansAfterDone, "polygon scan was called with no mesh edit open (module/HostInterface.h [edit-open])"},
      {ScansInsideAScan, "a polygon scan was started inside a polygon scan (module/HostInterface.h [scan-single])"},
      {LeavesTheEditOpen,
       "the activation returned with the mesh edit still open (module/HostInterface.h [edit-closed])"},
      {AsksForAForeignPoint,
       "point info was asked for a point ID the host never gave (module/HostInterface.h [point-ids])"},
  };
  const host::Scene scene = testing::SceneOf({{{{0, 0, 0}, {1, 0, 0}}}});
  for (const auto& c : cases) {
    // A new host for each module, because the first violation is kept and would hide the next
    // case's.
    SimHost host(scene);
    host.Activate(c.module);
    EXPECT_EQ(host.Violation(), c.violation);
  }
}

// A module that keeps the host's surface name and reads it after the scan,
// as it would through its curve records.
const char* keptSurface;
std::string laterSurface;
std::int32_t CT_HOSTCALL KeepsTheSurfaceName(std::int32_t, HostGlobalFunction lookup, void* local, void*) {
  MeshEditOps* edit = Begin(lookup, local);
  edit->polygonScan(
      edit->state,
      [](void*, const PolygonInfo* polygon) -> std::int32_t {
        // Keeps only the pointer. Copying the text here would pass on "Road" and defeat the test.
        keptSurface = polygon->surfaceName;
        return 0;
      },
      nullptr, 3);
  // Copied after the scan has returned but inside the activation, so the test compares what the
  // module itself would have read.
  laterSurface = keptSurface;
  edit->done(edit->state, kEditNoError, kSelectionUnchanged);
  return 0;
}

TEST(SimHost, TheSurfaceNameIsGoneAfterTheCallback) {
  host::Scene scene = testing::SceneOf({{{{0, 0, 0}, {1, 0, 0}}}});
  scene.polygons[0].surface = "Road";
  SimHost host(scene);
  host.Activate(KeepsTheSurfaceName);
  // Keeping the pointer is not reported as a violation; only the changed text reveals it.
  EXPECT_EQ(host.Violation(), "");
  EXPECT_NE(laterSurface, "Road");
}

TEST(SimHost, HandsOutHandlesOfItsOwn) {
  const host::Scene scene = testing::SceneOf({{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}});
  for (std::uint32_t i = 0; i < 3; ++i) {
    // A handle equal to the index, the scene's ID or zero would let a module that confuses them
    // pass unnoticed.
    const auto handle = static_cast<std::uintptr_t>(SimHost::PointHandle(i));
    EXPECT_NE(handle, i);
    EXPECT_NE(handle, scene.points[i].id);
    EXPECT_NE(handle, 0u);
  }
}

std::int32_t CT_HOSTCALL AsksForPointsAndAService(std::int32_t, HostGlobalFunction lookup, void* local, void*) {
  EXPECT_NE(lookup("Info Messages 2", kUseAcquire), nullptr);
  // The same name was just found with acquire: missingBorrowed withholds a service from borrowing
  // lookups only.
  EXPECT_EQ(lookup("Info Messages 2", kUseBorrow), nullptr);
  MeshEditOps* edit = Begin(lookup, local);
  // Out of order and with a repeat, so a record that sorted or merged requests would differ from
  // 2, 0, 2.
  for (const std::uint32_t i : {2u, 0u, 2u}) edit->pointInfo(edit->state, SimHost::PointHandle(i));
  edit->pointInfo(edit->state, PointId{1});
  edit->done(edit->state, kEditNoError, kSelectionUnchanged);
  return 0;
}

TEST(SimHost, RecordsEachPointAskedForAndLacksABorrowedService) {
  SimHost host(testing::SceneOf({{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}}), {.missingBorrowed = {"Info Messages 2"}});
  host.Activate(AsksForPointsAndAService);
  // The made-up ID has no index, so it is recorded as kUnknownPoint instead of being left out.
  EXPECT_EQ(host.PointsFetched(), (std::vector<std::uint32_t>{2, 0, 2, SimHost::kUnknownPoint}));
  // The trace folds the run of point requests into one entry: three known points and one unknown
  // give "pointinfo 4".
  EXPECT_EQ(testing::TraceOf(host),
            (std::vector<std::string>{R"(lookup "Info Messages 2" 1 -> found)", R"(lookup "Info Messages 2" 0 -> null)",
                                      "begin 0 0 1 -> edit", "pointinfo 4", "done 0 0", "result 0"}));
  host.ClearLog();
  EXPECT_TRUE(host.PointsFetched().empty());
}

}  // namespace
}  // namespace curvetally
