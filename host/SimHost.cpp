/*
 * Plays the host's side of the module interface from a parsed scene, logs the calls a module makes
 * and keeps the first rule it breaks. Activate makes this object the active host and runs the
 * module, whose calls come back through static entry functions that forward to the active object.
 * A module is expected to begin an edit, scan polygons, ask for points by their handles and then
 * call done; editOpen_ and inScan_ track that order. Handles encode scene indexes, so one handed
 * back is decoded and range-checked before use.
 */
#include "host/SimHost.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <variant>

#include "host/PointHandles.h"

namespace curvetally::host {

namespace {

// The entry functions for lookup, begin and info carry no state argument, so this pointer is how
// they find their host. It is null outside an activation, and they then answer null or do nothing.
SimHost* active = nullptr;

// Stand-ins for the services the command only checks for.
struct ServiceRecord {
  const char* name;
  char body[16];
};
ServiceRecord serviceRecords[std::size(kRequiredServices)] = {};

constexpr PointId kPoisonHandle{0xDEADBEEFu};

}  // namespace

void* CT_HOSTCALL SimHost::LookupEntry(const char* name, int useFlag) {
  return active != nullptr ? active->Lookup(name, useFlag) : nullptr;
}
MeshEditOps* CT_HOSTCALL SimHost::BeginEntry(int pointBufferSize, int polygonBufferSize, int selectionMode) {
  return active != nullptr ? active->Begin(pointBufferSize, polygonBufferSize, selectionMode) : nullptr;
}
void CT_HOSTCALL SimHost::DoneEntry(void* state, int errorCode, int selectionFlags) {
  if (active != nullptr) active->Done(state, errorCode, selectionFlags);
}
int CT_HOSTCALL SimHost::ScanEntry(void* state, PolygonScanCallback callback, void* userData, int layers) {
  return active != nullptr ? active->Scan(state, callback, userData, layers) : 0;
}
const PointInfo* CT_HOSTCALL SimHost::PointInfoEntry(void* state, PointId point) {
  return active != nullptr ? active->PointInfoFor(state, point) : nullptr;
}
void CT_HOSTCALL SimHost::InfoEntry(const char* first, const char* second) {
  if (active != nullptr) active->Info(first, second);
}

MessageFuncs SimHost::messageFuncs_ = {InfoEntry};

SimHost::SimHost(Scene scene, HostSettings settings) : scene_(std::move(scene)), settings_(std::move(settings)) {
  local_.beginMeshEdit = BeginEntry;
  // The object's own address is the edit state, and EditUsable compares against it, so the host
  // must stay at one address while a module holds the edit.
  edit_.state = this;
  edit_.done = DoneEntry;
  edit_.polygonScan = ScanEntry;
  edit_.pointInfo = PointInfoEntry;
  // Handles are encoded once, in the order of scene_.polygons, so Scan can use one index for both
  // lists.
  polygonPoints_.reserve(scene_.polygons.size());
  for (const ScenePolygon& polygon : scene_.polygons) {
    std::vector<PointId> handles;
    handles.reserve(polygon.points.size());
    for (const std::uint32_t index : polygon.points) handles.push_back(PointHandles::Encode(index));
    polygonPoints_.push_back(std::move(handles));
  }
}

SimHost::~SimHost() {
  if (active == this) active = nullptr;
}

PointId SimHost::PointHandle(std::uint32_t pointIndex) { return PointHandles::Encode(pointIndex); }

std::int32_t SimHost::Activate(ActivateFunction activate, void* serverData) {
  // The previous host is put back afterwards, so an activation nested in another leaves the outer
  // one working.
  SimHost* const outer = active;
  active = this;
  const std::int32_t result = activate(settings_.version, LookupEntry, &local_, serverData);
  active = outer;
  if (editOpen_) {
    Violate("edit-closed", "the activation returned with the mesh edit still open");
    editOpen_ = false;
  }
  log_.Add(ActivationResult{result});
  return result;
}

void SimHost::Violate(const char* rule, const std::string& what) {
  // Only the first violation is kept, since later ones may merely follow from it.
  if (violation_.empty()) violation_ = what + " (module/HostInterface.h [" + rule + "])";
}

void* SimHost::Lookup(const char* name, int useFlag) {
  if (name == nullptr) {
    Violate("lookup-name", "a service was looked up with a null name");
    return nullptr;
  }
  const std::string service(name);
  void* answer = nullptr;
  const auto lacks = [&service](const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), service) != names.end();
  };
  // A name in missingServices is refused whatever the use flag, one in missingBorrowed only when
  // it is asked for with kUseBorrow.
  if (!lacks(settings_.missingServices) && !(useFlag == kUseBorrow && lacks(settings_.missingBorrowed))) {
    if (service == "Product Info") {
      // The answer is a number carried in a pointer, so a product word of 0 reads as a null answer
      // and is logged as not found.
      answer = reinterpret_cast<void*>(static_cast<std::uintptr_t>(settings_.productWord));
    } else if (service == "Info Messages 2") {
      answer = &messageFuncs_;
    } else {
      for (std::size_t i = 0; i < std::size(kRequiredServices); ++i) {
        if (service == kRequiredServices[i]) answer = &serviceRecords[i];
      }
    }
  }
  log_.Add(LookupCall{service, useFlag, answer != nullptr});
  return answer;
}

MeshEditOps* SimHost::Begin(int pointBufferSize, int polygonBufferSize, int selectionMode) {
  if (editOpen_) Violate("edit-single", "a mesh edit was begun while one was open");
  // A second begin gets null and leaves the edit that is already open untouched.
  const bool granted = !settings_.refuseEdit && !editOpen_;
  log_.Add(BeginCall{pointBufferSize, polygonBufferSize, selectionMode, granted});
  if (!granted) return nullptr;
  editOpen_ = true;
  return &edit_;
}

bool SimHost::EditUsable(void* state, const char* entry) {
  if (state != this) {
    Violate("edit-state", std::string(entry) + " was called with an edit state the host never gave");
    return false;
  }
  if (!editOpen_) {
    Violate("edit-open", std::string(entry) + " was called with no mesh edit open");
    return false;
  }
  return true;
}

void SimHost::Done(void* state, int errorCode, int selectionFlags) {
  // Logged before the check, so a done call that is refused still shows in the log.
  log_.Add(DoneCall{errorCode, selectionFlags});
  if (!EditUsable(state, "done")) return;
  if (inScan_) Violate("done-outside-scan", "done was called inside a polygon scan");
  editOpen_ = false;
}

int SimHost::Scan(void* state, PolygonScanCallback callback, void* userData, int layers) {
  const std::size_t entry = log_.Add(ScanCall{layers, 0});
  if (!EditUsable(state, "polygon scan")) return 0;
  if (inScan_) {
    Violate("scan-single", "a polygon scan was started inside a polygon scan");
    return 0;
  }
  // Another layers value is noted, but the scan goes on and still visits selected layers only.
  if (layers != kSelectedLayers) Violate("scan-layers", "a polygon scan asked for layers " + std::to_string(layers));
  inScan_ = true;
  std::int64_t visited = 0;
  std::vector<PointId> scratch;
  for (std::size_t p = 0; p < scene_.polygons.size(); ++p) {
    const ScenePolygon& polygon = scene_.polygons[p];
    if (!scene_.layers[polygon.layer].selected) continue;
    // The callback gets records of the host's own that are gone after it
    // returns [polygon-read-now]: they are overwritten, so a module that
    // keeps them is caught.
    scratch = polygonPoints_[p];
    PolygonInfo info{};
    // The handle comes from the position among all polygons, so skipped layers do not shift it.
    info.polygonId = PolygonHandles::Encode(static_cast<std::uint32_t>(p));
    info.flags = polygon.flags;
    info.pointCount = static_cast<std::int32_t>(scratch.size());
    info.points = scratch.empty() ? nullptr : scratch.data();
    surfaceRecord_ = polygon.surface;
    info.surfaceName = surfaceRecord_.c_str();
    info.typeCode = polygon.typeCode;
    if (polygonHook) polygonHook(p, info, scratch);
    ++visited;
    const std::int32_t answer = callback(userData, &info);
    std::fill(scratch.begin(), scratch.end(), kPoisonHandle);
    std::fill(surfaceRecord_.begin(), surfaceRecord_.end(), '?');
    std::memset(static_cast<void*>(&info), 0xA5, sizeof info);
    // A nonzero answer ends the scan after its polygon was counted: stopping at the third polygon
    // visited records 3.
    if (answer != 0) break;
  }
  inScan_ = false;
  // The entry is found again by index because calls made inside the callback add to the log and
  // may move its records.
  std::get<ScanCall>(log_.calls[entry]).polygonsVisited = visited;
  return 0;
}

const PointInfo* SimHost::PointInfoFor(void* state, PointId point) {
  log_.AddPointInfo();
  const auto index = PointHandles::Decode(point, scene_.points.size());
  // Refused requests are recorded too, with kUnknownPoint standing for a handle that does not
  // decode.
  pointsFetched_.push_back(index ? *index : kUnknownPoint);
  if (state != this || !editOpen_ || !index) [[unlikely]] {
    // EditUsable reports a wrong state or a closed edit itself; only when both are fine is the
    // handle to blame.
    if (EditUsable(state, "point info"))
      Violate("point-ids", "point info was asked for a point ID the host never gave");
    return nullptr;
  }
  const auto& missing = settings_.missingPoints;
  // A point set as missing answers null without a violation, because the module did nothing wrong
  // by asking.
  if (!missing.empty() && std::find(missing.begin(), missing.end(), *index) != missing.end()) return nullptr;
  // One record, refilled on every call: a module must copy it out at once
  // [point-read-now].
  const ScenePoint& source = scene_.points[*index];
  std::memcpy(pointRecord_.position, source.position, sizeof pointRecord_.position);
  return &pointRecord_;
}

void SimHost::Info(const char* first, const char* second) {
  // A null text becomes an empty one, so the message is still logged and stored after the
  // violation is noted.
  const std::string a = first != nullptr ? first : "";
  const std::string b = second != nullptr ? second : "";
  if (first == nullptr || second == nullptr) Violate("info-texts", "an info message was shown with a null text");
  log_.Add(InfoCall{a, b});
  messages_.push_back({a, b});
}

}  // namespace curvetally::host
