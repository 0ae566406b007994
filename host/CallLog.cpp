#include "host/CallLog.h"

namespace curvetally::host {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string TraceLine(const HostCall& call) {
  const auto n = [](std::int64_t v) { return std::to_string(v); };
  switch (call.kind) {
    case CallKind::lookup: {
      const LookupCall& c = call.lookup;
      return "lookup " + Quoted(c.serviceName) + " " + n(c.useFlag) + (c.found ? " -> found" : " -> null");
    }
    case CallKind::begin: {
      const BeginCall& c = call.begin;
      return "begin " + n(c.pointBufferSize) + " " + n(c.polygonBufferSize) + " " + n(c.selectionMode) +
             (c.granted ? " -> edit" : " -> null");
    }
    case CallKind::scan:
      return "scan " + n(call.scan.layers) + " -> " + n(call.scan.polygonsVisited) + " polygons";
    case CallKind::pointInfo:
      return "pointinfo " + n(call.pointInfo.count);
    case CallKind::info:
      return "info " + Quoted(call.info.first) + " " + Quoted(call.info.second);
    case CallKind::done:
      return "done " + n(call.done.errorCode) + " " + n(call.done.selectionFlags);
    case CallKind::result:
      return "result " + n(call.result);
  }
  return "?";
}

}  // namespace curvetally::host
