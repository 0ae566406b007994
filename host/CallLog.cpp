/*
 * Turns log entries into trace text and folds runs of point lookups into counts. TraceLine visits
 * the variant, and overload resolution picks the Line for the entry's type, so a new kind of
 * HostCall needs a Line of its own.
 */
#include "host/CallLog.h"

namespace curvetally::host {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
std::string Number(std::int64_t value) { return std::to_string(value); }

std::string Line(const LookupCall& c) {
  return "lookup " + Quoted(c.serviceName) + " " + Number(c.useFlag) + (c.found ? " -> found" : " -> null");
}
std::string Line(const BeginCall& c) {
  return "begin " + Number(c.pointBufferSize) + " " + Number(c.polygonBufferSize) + " " + Number(c.selectionMode) +
         (c.granted ? " -> edit" : " -> null");
}
std::string Line(const ScanCall& c) {
  return "scan " + Number(c.layers) + " -> " + Number(c.polygonsVisited) + " polygons";
}
std::string Line(const PointInfoCalls& c) { return "pointinfo " + Number(c.count); }
std::string Line(const InfoCall& c) { return "info " + Quoted(c.first) + " " + Quoted(c.second); }
std::string Line(const DoneCall& c) { return "done " + Number(c.errorCode) + " " + Number(c.selectionFlags); }
std::string Line(const ActivationResult& c) { return "result " + Number(c.result); }

}  // namespace

void CallLog::AddPointInfo() {
  // Only the last entry can be extended, so the order of calls survives: three lookups, a done and
  // one more lookup leave counts of 3 and 1. A new entry starts at 0 and the increment below
  // serves both cases.
  PointInfoCalls* folded = calls.empty() ? nullptr : std::get_if<PointInfoCalls>(&calls.back());
  if (folded == nullptr) folded = &std::get<PointInfoCalls>(calls.emplace_back(std::in_place_type<PointInfoCalls>));
  ++folded->count;
}

std::int64_t PointLookups(const CallLog& log) {
  std::int64_t lookups = 0;
  for (const HostCall& call : log.calls) {
    if (const auto* folded = std::get_if<PointInfoCalls>(&call)) lookups += folded->count;
  }
  return lookups;
}

std::string TraceLine(const HostCall& call) {
  return std::visit([](const auto& entry) { return Line(entry); }, call);
}

}  // namespace curvetally::host
