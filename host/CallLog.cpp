/*
 * Folds point lookups as they are logged and turns log entries into text. TraceLine visits the
 * entry, so its type selects both the leading word and the Fields overload that prints the rest.
 * IsTraceLine tests for those same words, so the two agree on how a line starts.
 */
#include "host/CallLog.h"

namespace curvetally::host {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
std::string Number(std::int64_t value) { return std::to_string(value); }

std::string Fields(const LookupCall& c) {
  return Quoted(c.serviceName) + " " + Number(c.useFlag) + (c.found ? " -> found" : " -> null");
}
std::string Fields(const BeginCall& c) {
  return Number(c.pointBufferSize) + " " + Number(c.polygonBufferSize) + " " + Number(c.selectionMode) +
         (c.granted ? " -> edit" : " -> null");
}
std::string Fields(const ScanCall& c) {
  return Number(c.layers) + " -> " + Number(c.polygonsVisited) + " polygons";
}
std::string Fields(const PointInfoCalls& c) { return Number(c.count); }
std::string Fields(const InfoCall& c) { return Quoted(c.first) + " " + Quoted(c.second); }
std::string Fields(const DoneCall& c) { return Number(c.errorCode) + " " + Number(c.selectionFlags); }
std::string Fields(const ActivationResult& c) { return Number(c.result); }

}  // namespace

void CallLog::AddPointInfo() {
  // Only the last entry can take the count: two lookups, a scan and one more lookup log as 2,
  // scan, 1, which keeps the call order.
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
  return std::visit([](const auto& entry) { return std::string(entry.kKind) + " " + Fields(entry); }, call);
}

// The null HostCall pointer is never read; its type alone lets the lambda deduce the variant's
// alternatives.
bool IsTraceLine(std::string_view line) {
  const auto startsWith = [line](std::string_view kind) {
    // The size test guards the index after it, and the space stops "information" from passing as
    // "info".
    return line.size() > kind.size() && line.starts_with(kind) && line[kind.size()] == ' ';
  };
  // Every kind the log holds, so a new one is a trace line as soon as it is logged.
  return [&]<typename... Calls>(std::variant<Calls...>*) { return (startsWith(Calls::kKind) || ...); }(
      static_cast<HostCall*>(nullptr));
}

}  // namespace curvetally::host
