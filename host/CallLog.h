// Every call a module makes into the simulated host, in call order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace curvetally::host {

enum class CallKind : std::uint8_t { lookup, begin, scan, pointInfo, info, done, result };

// What each kind of call carries.
struct LookupCall {
  std::string serviceName;
  int useFlag = 0;
  bool found = false;  // the host answered non-null
};
struct BeginCall {
  int pointBufferSize = 0;
  int polygonBufferSize = 0;
  int selectionMode = 0;
  bool granted = false;  // the host opened an edit
};
struct ScanCall {
  int layers = 0;
  std::int64_t polygonsVisited = 0;
};
struct PointInfoCalls {
  std::int64_t count = 0;  // consecutive lookups, folded into one entry
};
struct InfoCall {
  std::string first;
  std::string second;
};
struct DoneCall {
  int errorCode = 0;
  int selectionFlags = 0;
};

// One entry of the log; only the fields of its kind are filled.
struct HostCall {
  CallKind kind = CallKind::result;
  LookupCall lookup;
  BeginCall begin;
  ScanCall scan;
  PointInfoCalls pointInfo;
  InfoCall info;
  DoneCall done;
  std::int32_t result = 0;  // what the activation returned
};

struct CallLog {
  std::vector<HostCall> calls;

  void Add(LookupCall call) { Append(CallKind::lookup).lookup = std::move(call); }
  void Add(BeginCall call) { Append(CallKind::begin).begin = call; }
  // The index of the entry, for the count of polygons once the scan is over.
  std::size_t Add(ScanCall call) {
    Append(CallKind::scan).scan = call;
    return calls.size() - 1;
  }
  void Add(InfoCall call) { Append(CallKind::info).info = std::move(call); }
  void Add(DoneCall call) { Append(CallKind::done).done = call; }
  void AddResult(std::int32_t result) { Append(CallKind::result).result = result; }
  void AddPointInfo() {
    if (calls.empty() || calls.back().kind != CallKind::pointInfo) Append(CallKind::pointInfo);
    ++calls.back().pointInfo.count;
  }

 private:
  HostCall& Append(CallKind kind) {
    HostCall& call = calls.emplace_back();
    call.kind = kind;
    return call;
  }
};

// One trace line: `lookup "NAME" FLAG -> found|null`, `begin A B C -> edit|null`,
// `scan LAYERS -> N polygons`, `pointinfo N`, `info "FIRST" "SECOND"`,
// `done A B`, `result R`.
std::string TraceLine(const HostCall& call);

}  // namespace curvetally::host
