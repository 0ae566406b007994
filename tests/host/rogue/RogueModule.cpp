// A module file that breaks one of the host's rules, for the host's table of
// the rules it enforces (tests/host/HostRulesTest.cpp). Built once a rule,
// with CURVETALLY_ROGUE naming the misbehaviour (a value of Breaks) and
// CURVETALLY_ROGUE_NAME its name; `nothing` keeps every rule, and so do
// `hooks` and `nonzero-result`, which show what the host does for a module.
//
// Otherwise it runs as a command does, by module/HostInterface.h alone: it
// acquires the message service, begins an edit, scans the selected layers,
// asks point info for the first point it was given, shows ("rogue", NAME)
// and ends the edit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "module/HostInterface.h"

namespace curvetally {
namespace {

enum class Breaks {
  nothing,
  // The protocol, one rule of module/HostInterface.h each.
  lookupName,       // looks up a service by a null name
  editSingle,       // begins a second edit while the first is open
  editState,        // scans with a state begin never returned
  editStateNull,    // asks point info with a null state
  editOpen,         // asks point info after done
  editOpenDone,     // calls done a second time
  editClosed,       // returns with the edit open
  doneOutsideScan,  // calls done from the scan callback
  scanSingle,       // scans from the scan callback
  scanLayers,       // scans layer 1 instead of the selected layers
  pointIds,         // asks point info for a null point ID
  pointIdsForeign,  // asks point info for ID 1, the scene file's number of the first point, not a handle
  infoTexts,        // shows a message whose second text is null
  infoTextsFirst,   // shows a message whose first text is null
  // What the host does for a module that keeps every rule.
  hooks,          // says on stderr when its start and end hooks run, and whether the end hook got what the
                  // start hook returned; shows how often each ran in this load
  nonzeroResult,  // shows its message, then returns 7
  // The descriptor and its server list.
  syncCode,             // 0x04121995
  formatVersion,        // 4
  platformCode,         // 0x301
  noServerList,         // a null list
  noMatchingServer,     // names that differ from the command's in one letter or in case
  noActivation,         // the command's record with a null activation
  firstOfTwo,           // two records of the command: the first has the activation that shows NAME
  noActivationFirst,    // the command's record with a null activation, then one with an activation
  zeroRecordEnds,       // the all-zero record, then the command's
  partlyZeroRecords,    // four records each with one field set, then the command's
  serversOutsideImage,  // the list's address lies in no image
  nameOutsideImage,     // the command's record's class name lies in no image
  servers1023,          // 1022 other servers, the command as the 1023rd, the all-zero record
  servers1024,          // 1023 other servers, the command as the 1024th, the all-zero record
};

constexpr Breaks kBreaks = Breaks::CURVETALLY_ROGUE;
constexpr const char* kName = CURVETALLY_ROGUE_NAME;

template <Breaks... rules>
constexpr bool Breaking() {
  return ((kBreaks == rules) || ...);
}

struct ScanState {
  MeshEditOps* edit;
  PointId first;
  bool seen;
};

std::int32_t CT_HOSTCALL OnePolygon(void* userData, const PolygonInfo* polygon) {
  auto* scan = static_cast<ScanState*>(userData);
  if (!scan->seen && polygon->pointCount > 0) {
    scan->first = polygon->points[0];
    scan->seen = true;
  }
  if constexpr (Breaking<Breaks::doneOutsideScan>())
    scan->edit->done(scan->edit->state, kEditNoError, kSelectionUnchanged);
  if constexpr (Breaking<Breaks::scanSingle>()) {
    ScanState inner{scan->edit, PointId{}, true};
    scan->edit->polygonScan(scan->edit->state, OnePolygon, &inner, kSelectedLayers);
  }
  return 0;
}

// The activation, showing ("rogue", `text`).
std::int32_t Run(HostGlobalFunction lookup, void* local, const char* text) {
  auto* messages = static_cast<MessageFuncs*>(lookup("Info Messages 2", kUseAcquire));
  if constexpr (Breaking<Breaks::lookupName>()) lookup(nullptr, kUseBorrow);
  auto* command = static_cast<CommandLocal*>(local);
  MeshEditOps* edit = command->beginMeshEdit(kNoPointBuffer, kNoPolygonBuffer, kUserSelection);
  if constexpr (Breaking<Breaks::editSingle>())
    command->beginMeshEdit(kNoPointBuffer, kNoPolygonBuffer, kUserSelection);
  if (edit == nullptr) return 0;
  ScanState scan{edit, PointId{}, false};
  void* const state = Breaking<Breaks::editState>() ? static_cast<void*>(&scan) : edit->state;
  edit->polygonScan(state, OnePolygon, &scan, Breaking<Breaks::scanLayers>() ? 1 : kSelectedLayers);
  if constexpr (Breaking<Breaks::editState>()) edit->polygonScan(edit->state, OnePolygon, &scan, kSelectedLayers);
  if constexpr (Breaking<Breaks::pointIds>()) {
    edit->pointInfo(edit->state, PointId{});
  } else if constexpr (Breaking<Breaks::pointIdsForeign>()) {
    edit->pointInfo(edit->state, PointId{1});
  } else if constexpr (Breaking<Breaks::editStateNull>()) {
    edit->pointInfo(nullptr, scan.first);
  } else if (scan.seen && !Breaking<Breaks::doneOutsideScan>()) {
    edit->pointInfo(edit->state, scan.first);
  }
  if (messages != nullptr)
    messages->info(Breaking<Breaks::infoTextsFirst>() ? nullptr : "rogue",
                   Breaking<Breaks::infoTexts>() ? nullptr : text);
  // After done in the callback the edit is over, as the module believes.
  if constexpr (Breaking<Breaks::editClosed, Breaks::doneOutsideScan>()) return 0;
  edit->done(edit->state, kEditNoError, kSelectionUnchanged);
  if constexpr (Breaking<Breaks::editOpen>()) edit->pointInfo(edit->state, scan.first);
  if constexpr (Breaking<Breaks::editOpenDone>()) edit->done(edit->state, kEditNoError, kSelectionUnchanged);
  return Breaking<Breaks::nonzeroResult>() ? 7 : 0;
}

// The hooks' runs in this load: a fresh load starts them at zero again.
int startHookRuns = 0;
int endHookRuns = 0;
// Whose address the start hook returns: a value only this module gives.
const char startValue = 0;

// A line on the standard error the host writes to, past its buffers.
void SayOnStderr(const char* line) {
#if defined(_WIN32)
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
#else
  [[maybe_unused]] const ssize_t written = write(2, line, std::strlen(line));
#endif
}

// "hooks: start 1, end 0" for the counts 1 and 0 (each below 10).
const char* HookCounts() {
  static char text[] = "hooks: start ?, end ?";
  text[13] = static_cast<char>('0' + (startHookRuns < 9 ? startHookRuns : 9));
  text[20] = static_cast<char>('0' + (endHookRuns < 9 ? endHookRuns : 9));
  return text;
}

std::int32_t CT_HOSTCALL Activate(std::int32_t, HostGlobalFunction lookup, void* local, void*) {
  return Run(lookup, local, Breaking<Breaks::hooks>() ? HookCounts() : kName);
}

// Another server's activation: shows ("rogue", "another server").
std::int32_t CT_HOSTCALL ActivateAnother(std::int32_t, HostGlobalFunction lookup, void* local, void*) {
  return Run(lookup, local, "another server");
}

constexpr int kTag = 0;
// Room for the longest list, the all-zero record and one record past it.
constexpr std::size_t kListLength = 1026;
using ServerList = std::array<ServerRecord, kListLength>;

constexpr ServerList Servers() {
  ServerList list{};
  std::size_t n = 0;
  const auto add = [&](ServerRecord record) { list[n++] = record; };
  const ServerRecord command{kCommandClass, kCommandName, Activate, nullptr};
  const ServerRecord another{kCommandClass, "CurveTallyToo", ActivateAnother, nullptr};
  switch (kBreaks) {
    case Breaks::noMatchingServer:
      add({kCommandClass, "CurveTall", Activate, nullptr});
      add({"CommandSequenc", kCommandName, Activate, nullptr});
      add({"commandsequence", "curvetally", Activate, nullptr});
      break;
    case Breaks::noActivation:
      add({kCommandClass, kCommandName, nullptr, nullptr});
      break;
    case Breaks::firstOfTwo:
      add(another);
      add(command);
      add({kCommandClass, kCommandName, ActivateAnother, nullptr});
      break;
    case Breaks::noActivationFirst:
      add({kCommandClass, kCommandName, nullptr, &kTag});
      add(command);
      break;
    case Breaks::zeroRecordEnds:
      add(another);
      add({});
      add(command);
      break;
    case Breaks::partlyZeroRecords:
      add({kCommandClass, nullptr, nullptr, nullptr});
      add({nullptr, kCommandName, nullptr, nullptr});
      add({nullptr, nullptr, ActivateAnother, nullptr});
      add({nullptr, nullptr, nullptr, &kTag});
      add(command);
      break;
    case Breaks::servers1023:
    case Breaks::servers1024:
      while (n < (kBreaks == Breaks::servers1023 ? 1022u : 1023u)) add(another);
      add(command);
      break;
    default:
      add(command);
      break;
  }
  return list;  // the rest all-zero records
}

constexpr ServerList serverList = Servers();

// An address in no image, for the variants that break that rule; for the
// others each initialiser below is a constant.
template <typename T>
const T* Nowhere() {
  return reinterpret_cast<const T*>(std::uintptr_t{16});
}

const ServerRecord outsideName[] = {
    {Breaking<Breaks::nameOutsideImage>() ? Nowhere<char>() : kCommandClass, kCommandName, Activate, nullptr},
    {},
};

void* CT_HOSTCALL Startup() {
  if constexpr (!Breaking<Breaks::hooks>()) return nullptr;
  ++startHookRuns;
  SayOnStderr("rogue: start hook\n");
  return const_cast<char*>(&startValue);
}

void CT_HOSTCALL Shutdown(void* value) {
  if constexpr (!Breaking<Breaks::hooks>()) return;
  ++endHookRuns;
  SayOnStderr(value == &startValue ? "rogue: end hook, given what the start hook returned\n"
              : value == nullptr   ? "rogue: end hook, given null\n"
                                   : "rogue: end hook, given another value than the start hook returned\n");
}

}  // namespace
}  // namespace curvetally

// The one export, by the exports map or the .def file the real module is built with.
extern "C" const curvetally::ModuleDescriptor _mod_descrip;  // NOLINT(bugprone-reserved-identifier)
extern "C" const curvetally::ModuleDescriptor _mod_descrip = {
    curvetally::Breaking<curvetally::Breaks::syncCode>() ? 0x04121995u : curvetally::kModuleSyncCode,
    curvetally::Breaking<curvetally::Breaks::formatVersion>() ? 4u : curvetally::kModuleFormatVersion,
    curvetally::Breaking<curvetally::Breaks::platformCode>() ? 0x301u : curvetally::kModulePlatformCode,
    curvetally::Startup,
    curvetally::Shutdown,
    curvetally::Breaking<curvetally::Breaks::noServerList>()          ? nullptr
    : curvetally::Breaking<curvetally::Breaks::serversOutsideImage>() ? curvetally::Nowhere<curvetally::ServerRecord>()
    : curvetally::Breaking<curvetally::Breaks::nameOutsideImage>()    ? curvetally::outsideName
                                                                      : curvetally::serverList.data(),
};
