// What a host's trace shows of one activation of the command, line by line
// as host/CallLog.h spells them (curvetally-host --trace prints them on
// stderr), written here by hand from the host contract once for every test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/CommandTexts.h"

namespace curvetally::testing {

using TraceLines = std::vector<std::string>;

// The run's first call: the message service, acquired for the message.
inline constexpr const char* kAcquire = R"(lookup "Info Messages 2" 1 -> found)";

// The product word, then the eight services the command insists on, in the
// order it must ask for them, all borrowed; those in `missing` answered null.
inline TraceLines Binding(const std::vector<std::string>& missing = {}) {
  TraceLines lines = {R"(lookup "Product Info" 0 -> found)"};
  for (const char* name : kRequiredServices) {
    bool absent = false;
    for (const std::string& m : missing) absent = absent || m == name;
    lines.push_back("lookup \"" + std::string(name) + "\" 0 -> " + (absent ? "null" : "found"));
  }
  return lines;
}

inline TraceLines Then(TraceLines a, const TraceLines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The line of the command's one message, its title and `text`.
inline std::string Info(const std::string& text) { return "info \"" + std::string(kTitle) + "\" \"" + text + "\""; }

// A whole run: bound, the edit begun with no buffers and the user's
// selection, one scan of the selected layers visiting `polygons`, `points`
// point lookups (no line for none), one message while the edit is open,
// done with no error and the selection unchanged.
inline TraceLines Shows(std::int64_t polygons, std::int64_t points, const std::string& text) {
  TraceLines lines = Then({kAcquire}, Binding());
  lines.insert(lines.end(), {"begin 0 0 1 -> edit", "scan 3 -> " + std::to_string(polygons) + " polygons"});
  if (points != 0) lines.push_back("pointinfo " + std::to_string(points));
  return Then(lines, {Info(text), "done 0 0", "result 0"});
}

// The message service acquired, the binding failing on `missing`: no edit.
inline TraceLines Unbound(const std::vector<std::string>& missing) {
  return Then(Then({kAcquire}, Binding(missing)), {"result 0"});
}

// The edit refused: no scan, the refusal shown, no done.
inline TraceLines Refused() {
  return Then(Then({kAcquire}, Binding()), {"begin 0 0 1 -> null", Info(kEditRefused), "result 0"});
}

// No message service: 2, and nothing else asked. Product word 0: the
// binding ends after its first lookup. A version other than 3: 1, with no
// host call at all.
inline const TraceLines kNoMessages = {R"(lookup "Info Messages 2" 1 -> null)", "result 2"};
inline const TraceLines kNoProduct = {kAcquire, R"(lookup "Product Info" 0 -> null)", "result 0"};
inline const TraceLines kBadVersion = {"result 1"};

// What curvetally-host says on stderr of a run besides its trace: that the
// run showed no message, or that it returned other than 0 after one, each
// followed by the result.
inline const std::string kShowedNoMessage = "curvetally-host: the command showed no message; result ";
inline const std::string kReturned = "curvetally-host: the command returned ";

// ... of the run whose trace is `trace`, "result R" its last line.
inline std::string HostSaysAfter(const TraceLines& trace) {
  const std::string result = trace.empty() ? "?" : trace.back().substr(std::string("result ").size());
  const bool shown =
      std::any_of(trace.begin(), trace.end(), [](const std::string& line) { return line.rfind("info ", 0) == 0; });
  if (!shown) return kShowedNoMessage + result + "\n";
  if (result != "0") return kReturned + result + "\n";
  return "";
}

// The lines as --trace prints them, each ended by a newline.
inline std::string TraceText(const TraceLines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace curvetally::testing
