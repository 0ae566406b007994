#include "host/CallLog.h"

namespace curvetally::host {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string TraceLine(const HostCall& call) {
  const auto n = [](std::int64_t v) { return std::to_string(v); };
  switch (call.kind) {
    case CallKind::lookup:
      return "lookup " + Quoted(call.first) + " " + n(call.a) + (call.found ? " -> found" : " -> null");
    case CallKind::begin:
      return "begin " + n(call.a) + " " + n(call.b) + " " + n(call.c) + (call.found ? " -> edit" : " -> null");
    case CallKind::scan:
      return "scan " + n(call.a) + " -> " + n(call.b) + " polygons";
    case CallKind::pointInfo:
      return "pointinfo " + n(call.a);
    case CallKind::info:
      return "info " + Quoted(call.first) + " " + Quoted(call.second);
    case CallKind::done:
      return "done " + n(call.a) + " " + n(call.b);
    case CallKind::result:
      return "result " + n(call.a);
  }
  return "?";
}

}  // namespace curvetally::host
