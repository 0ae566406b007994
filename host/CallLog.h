// Every call a module makes into the simulated host, in call order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace curvetally::host {

// What each kind of call carries, and the word its trace line starts with.
struct LookupCall {
  static constexpr std::string_view kKind = "lookup";
  std::string serviceName;
  int useFlag = 0;
  bool found = false;  // the host answered non-null
};
struct BeginCall {
  static constexpr std::string_view kKind = "begin";
  int pointBufferSize = 0;
  int polygonBufferSize = 0;
  int selectionMode = 0;
  bool granted = false;  // the host opened an edit
};
struct ScanCall {
  static constexpr std::string_view kKind = "scan";
  int layers = 0;
  std::int64_t polygonsVisited = 0;
};
struct PointInfoCalls {
  static constexpr std::string_view kKind = "pointinfo";
  std::int64_t count = 0;  // consecutive lookups, folded into one entry
};
struct InfoCall {
  static constexpr std::string_view kKind = "info";
  std::string first;
  std::string second;
};
struct DoneCall {
  static constexpr std::string_view kKind = "done";
  int errorCode = 0;
  int selectionFlags = 0;
};
// Not a call: what the activation returned, logged after its calls.
struct ActivationResult {
  static constexpr std::string_view kKind = "result";
  std::int32_t result = 0;
};

// One entry of the log.
using HostCall = std::variant<LookupCall, BeginCall, ScanCall, PointInfoCalls, InfoCall, DoneCall, ActivationResult>;

struct CallLog {
  std::vector<HostCall> calls;

  void Add(LookupCall call) { calls.emplace_back(std::move(call)); }
  void Add(BeginCall call) { calls.emplace_back(call); }
  // The index of the entry, for the count of polygons once the scan is over.
  std::size_t Add(ScanCall call) {
    calls.emplace_back(call);
    return calls.size() - 1;
  }
  void Add(InfoCall call) { calls.emplace_back(std::move(call)); }
  void Add(DoneCall call) { calls.emplace_back(call); }
  void Add(ActivationResult result) { calls.emplace_back(result); }
  void AddPointInfo();
};

// The point lookups of the whole log.
std::int64_t PointLookups(const CallLog& log);

// One trace line: `lookup "NAME" FLAG -> found|null`, `begin A B C -> edit|null`,
// `scan LAYERS -> N polygons`, `pointinfo N`, `info "FIRST" "SECOND"`,
// `done A B`, `result R`.
std::string TraceLine(const HostCall& call);
// Whether `line` starts as a trace line does: a kind's word, then a space.
bool IsTraceLine(std::string_view line);

}  // namespace curvetally::host
