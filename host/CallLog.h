// Every call a module makes into the simulated host, in call order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace curvetally::host {

enum class CallKind : std::uint8_t { lookup, begin, scan, pointInfo, info, done, result };

struct HostCall {
  CallKind kind;
  std::string first;   // lookup: the service name; info: the first text
  std::string second;  // info: the second text
  // lookup: use flag; begin: its three arguments; scan: layers, polygons
  // visited; pointInfo: consecutive calls; done: its two arguments; result.
  std::int64_t a = 0;
  std::int64_t b = 0;
  std::int64_t c = 0;
  bool found = false;  // lookup and begin: the host answered non-null
};

struct CallLog {
  std::vector<HostCall> calls;

  void Add(HostCall call) { calls.push_back(std::move(call)); }
  // Consecutive point lookups fold into one entry.
  void AddPointInfo() {
    if (!calls.empty() && calls.back().kind == CallKind::pointInfo) {
      ++calls.back().a;
    } else {
      calls.push_back({CallKind::pointInfo, {}, {}, 1});
    }
  }
};

// One trace line: `lookup "NAME" FLAG -> found|null`, `begin A B C -> edit|null`,
// `scan LAYERS -> N polygons`, `pointinfo N`, `info "FIRST" "SECOND"`,
// `done A B`, `result R`.
std::string TraceLine(const HostCall& call);

}  // namespace curvetally::host
