// The host contract, one rule a row: the real module file, loaded as the
// host loads it, meets a simulated host set up as the row says, and
// everything that host can see must be what the rule says: the result, every
// host call in order (the lookups with their use flags, the edit's
// arguments, the scan's selector, the message, done), which points are asked
// for and how often, and that nothing the module allocated is left after it
// is unloaded. Every expected trace is written here by hand from the rule.
//
// Each row is a test of its own, so under CTest each runs in a process of
// its own and a crash fails just that row. To add a rule, add a row to
// kRows; its name becomes the test's name.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/FindCommand.h"
#include "host/ModuleSession.h"
#include "host/SimHost.h"
#include "tests/support/CommandTexts.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/Run.h"

namespace curvetally {
namespace {

using host::HostSettings;
using host::SimHost;
using testing::Route;
using Lines = std::vector<std::string>;

// ---- What the host hands over ----

constexpr std::uint32_t kCurv = 0x43555256u;  // 'CURV', first letter in the high byte
constexpr std::int32_t kAsListed = INT32_MIN + 1;

// The polygons of the one selected layer: `copies` records, indexes into
// the scene's points, which lie on the x axis one apart (point i at x = i;
// at least four). The record at `odd` (the first unless told) lists `points`
// and is handed over as the other fields say; the rest are plain selected
// curves listing `others`, or `points` when `others` is empty.
struct Polygons {
  int copies = 1;
  std::uint32_t type = kCurv;
  std::uint32_t flags = 1;  // bit 0: selected
  std::vector<std::uint32_t> points = {0, 1, 2, 3};
  std::vector<std::uint32_t> others = {};
  int odd = 0;
  std::int32_t count = kAsListed;  // the point count handed over, when not the list's length
  bool nullPoints = false;         // no point array, whatever the count
  bool arrayForNone = false;       // an empty list handed over with an array all the same
  bool longArray = false;          // an array as long as the limit of 2^27 points and one more, never filled
  bool nullSurface = false;
};

constexpr std::int64_t kUnchecked = -1;
constexpr std::int64_t kLast = -1;
constexpr std::int64_t kEach = -2;
constexpr std::int64_t kLargest = -3;

// Which of the module's allocations the host's process fails, in whatever
// form the module asks (a nothrow form gets null, a throwing one
// std::bad_alloc): the n-th (from 1) counted from the module's load or from
// the run's start, 0 none; kLast: the run's last one; kEach: each of the
// run's in turn, from the first to the last, each in a load of its own;
// kLargest: every block as large as the largest the run asks for when the
// host serves every point, as a fragmented 32-bit address space refuses a
// block of any kind that it cannot place.
struct Fail {
  enum When : std::uint8_t { never, atLoad, inRun };
  When when = never;
  std::int64_t at = 0;
  bool andLater = false;  // and every one after it, through the run
};

// ---- What the host sees ----

// The trace lines of a run, as host/CallLog.h spells them.
const char* const kAcquire = R"(lookup "Info Messages 2" 1 -> found)";
// Stands for "pointinfo N", N the number of points the row says this run
// asks for, or for no line when it asks for none.
const char* const kPointInfo = "pointinfo (as fetched)";

// The product word, then the eight services the command insists on, in the
// order it must ask for them, all borrowed; `missing` answered null.
Lines Binding(std::vector<std::string> missing = {}) {
  Lines lines = {R"(lookup "Product Info" 0 -> found)"};
  for (const char* name : testing::kRequiredServices) {
    bool absent = false;
    for (const std::string& m : missing) absent = absent || m == name;
    lines.push_back("lookup \"" + std::string(name) + "\" 0 -> " + (absent ? "null" : "found"));
  }
  return lines;
}

Lines Then(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The message service acquired, the binding failing on `missing`: no edit.
Lines Unbound(std::vector<std::string> missing) {
  return Then(Then({kAcquire}, Binding(std::move(missing))), {"result 0"});
}

std::string Info(const std::string& text) { return "info \"" + std::string(testing::kTitle) + "\" \"" + text + "\""; }

// A whole run: bound, the edit begun with no buffers and the user's
// selection, one scan of the selected layers visiting `polygons`, the
// points, one message while the edit is open, done with no error and the
// selection unchanged.
Lines Shows(int polygons, const std::string& text) {
  return Then(Then({kAcquire}, Binding()),
              {"begin 0 0 1 -> edit", "scan 3 -> " + std::to_string(polygons) + " polygons", kPointInfo, Info(text),
               "done 0 0", "result 0"});
}

// The edit refused: no scan, the refusal shown, no done.
Lines Refused() {
  return Then(Then({kAcquire}, Binding()), {"begin 0 0 1 -> null", Info(testing::kEditRefused), "result 0"});
}

const Lines kNoMessages = {R"(lookup "Info Messages 2" 1 -> null)", "result 2"};
const Lines kNoProduct = {kAcquire, R"(lookup "Product Info" 0 -> null)", "result 0"};
const Lines kBadVersion = {"result 1"};

const char* const kBadList = testing::kBadPointList;
const char* const kNoPoint = testing::kNoPosition;
const char* const kNoMemory = testing::kOutOfMemory;

// Points 0 to n - 1, as a list and as the points asked for.
std::vector<std::uint32_t> Upto(std::uint32_t n) {
  std::vector<std::uint32_t> points(n);
  for (std::uint32_t i = 0; i < n; ++i) points[i] = i;
  return points;
}
std::string Counting(std::uint32_t n) {
  std::string all;
  for (std::uint32_t i = 0; i < n; ++i) all += (i != 0 ? " " : "") + std::to_string(i);
  return all;
}

std::string Times(const std::string& points, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += (i != 0 ? " " : "") + points;
  return all;
}

// The descriptor as the host reads it: its codes, the start hook's value,
// which the end hook is then handed, and the server list to its all-zero
// record.
const Lines kDescriptor = {
    "synchronisation code 0x04121994",
    "format version 3",
    "platform code 0x00000300",
    "start hook -> 4",
    "end hook returned",
    R"(server 1: class "CommandSequence" name "CurveTally", an activation, no tag)",
    "an all-zero record after 1 server",
};

// ---- The table ----

struct Row;
// One value of a row that holds for a list of them: its name, for the
// failure message, and what it sets.
struct Value {
  std::string name;
  std::function<void(Row&)> apply;
};

struct Row {
  const char* rule;  // also the test's name
  HostSettings host;
  Polygons scene;
  Fail fail;
  std::int32_t result;
  Lines trace;                 // kDescriptor: the row reads the descriptor and runs nothing
  std::string fetched;         // the points asked for, by index, in call order
  const char* next = nullptr;  // the message of a second run in the same load, with memory to spare
  // The module's blocks held after the run, counted from before the load:
  // its slot array and the point array of each curve it collected with
  // points, kept until a later run overwrites them or the unload.
  std::int64_t held = kUnchecked;
  // The host activates the command a second time in the load, set up alike;
  // the trace runs on through it, and its points follow " | " in `fetched`.
  bool twice = false;
  // The rule holds for each of these values, each run as the row with it set.
  std::vector<Value> each = {};
  // The routes the row runs by (tests/support/Run.h): the module file, and
  // where the rule is the same whoever runs the command, the others too.
  std::vector<Route> routes = {Route::moduleFile};
};

// Stands for "the points fetched up to the refused block": under kEach and
// kLargest a row asks that no point be fetched after it.
const char* const kUpToTheRefusal = "(up to the refusal)";

std::vector<Value> Versions(std::initializer_list<std::int32_t> versions) {
  std::vector<Value> values;
  for (const std::int32_t v : versions)
    values.push_back({"version " + std::to_string(v), [v](Row& row) { row.host.version = v; }});
  return values;
}

std::vector<Value> ProductWords(std::initializer_list<std::uint32_t> words) {
  std::vector<Value> values;
  for (const std::uint32_t w : words)
    values.push_back({"product word " + host::HexCode(w), [w](Row& row) { row.host.productWord = w; }});
  return values;
}

std::vector<Value> TypeCodes(std::initializer_list<std::uint32_t> codes) {
  std::vector<Value> values;
  for (const std::uint32_t c : codes)
    values.push_back({"type code " + host::HexCode(c), [c](Row& row) { row.scene.type = c; }});
  return values;
}

// Each required service missing alone: the binding asks for all eight and
// fails. "Info Messages 2", which the run acquires first, is missing only
// when borrowed.
std::vector<Value> EachRequiredServiceMissing() {
  std::vector<Value> values;
  for (const char* name : testing::kRequiredServices) {
    values.push_back({std::string("no ") + name, [name](Row& row) {
                        (std::string(name) == "Info Messages 2" ? row.host.missingBorrowed
                                                                : row.host.missingServices) = {name};
                        row.trace = Unbound({name});
                      }});
  }
  return values;
}

const std::vector<std::uint32_t> kNone = {};
const std::vector<std::uint32_t> kTwo = {0, 1};
const std::vector<std::uint32_t> kThree = {0, 1, 2};
const std::string kAll = "0 1 2 3";

// clang-format off

const Row kRows[] = {
    // The descriptor.
    {.rule = "the descriptor as the host reads it", .result = 0, .trace = kDescriptor},

    // The interface version: exactly 3, every bit of it; any other gives 1
    // with no host call at all.
    {.rule = "version 3", .host = {.version = 3}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    {.rule = "any other version", .result = 1, .trace = kBadVersion,
     .each = Versions({2, 4, 1, 0, -3, 0x7, 0xB, 0x83, 0x103, 0x8003, 0x10003, 0x800003, 0x1000003, INT32_MIN + 3})},
    {.rule = "version 4 and no message service", .host = {.version = 4, .missingServices = {"Info Messages 2"}}, .result = 1, .trace = kBadVersion},

    // The message service: acquired first; without it 2, and nothing else asked.
    {.rule = "no message service", .host = {.missingServices = {"Info Messages 2"}}, .result = 2, .trace = kNoMessages},
    {.rule = "no message service and product word 0", .host = {.missingServices = {"Info Messages 2"}, .productWord = 0}, .result = 2, .trace = kNoMessages},

    // The product word: zero ends the binding after one lookup; any other
    // word, one bit of it in any byte, binds.
    {.rule = "product word 0", .host = {.productWord = 0}, .result = 0, .trace = kNoProduct},
    {.rule = "product word 0 and Directory Info missing", .host = {.missingServices = {"Directory Info"}, .productWord = 0}, .result = 0, .trace = kNoProduct},
    {.rule = "any other product word", .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll,
     .each = ProductWords({0x80, 0x100, 0x8000, 0x10000, 0x800000, 0x1000000, 0x80000000u, 0xFFFFFFFFu})},

    // The eight services: all asked for, in order, even after a missing
    // one; any one missing gives 0 with no edit and no message.
    {.rule = "any one service missing", .result = 0, .each = EachRequiredServiceMissing()},
    {.rule = "the first and the last service missing", .host = {.missingServices = {"LWM: Dynamic Monitor", "Directory Info"}}, .result = 0, .trace = Unbound({"LWM: Dynamic Monitor", "Directory Info"})},
    {.rule = "a service the command does not use missing", .host = {.missingServices = {"Scene Objects"}}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},

    // The mesh edit refused: the refusal is the message, nothing is scanned.
    {.rule = "the edit refused", .host = {.refuseEdit = true}, .result = 0, .trace = Refused(),
     .routes = {Route::moduleFile, Route::inProcess, Route::commandLine}},
    {.rule = "the edit refused with nothing selected", .host = {.refuseEdit = true}, .scene = {.copies = 0}, .result = 0, .trace = Refused()},

    // The type code: exactly 'CURV', every bit of every letter.
    {.rule = "type CURV", .scene = {.type = kCurv}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    {.rule = "any other type code", .result = 0, .trace = Shows(1, "0.000000 m"),
     // DURV, BURV, CVRV, CUSV, CURW, curv, 'CURV' byte-swapped, FACE; each letter with its high bit
     .each = TypeCodes({0x44555256u, 0x42555256u, 0x43565256u, 0x43555356u, 0x43555257u, 0x63757276u, 0x56525543u,
                        0x46414345u, 0xC3555256u, 0x43D55256u, 0x4355D256u, 0x435552D6u})},

    // The selection: bit 0, whatever the others say.
    {.rule = "flags 0", .scene = {.flags = 0}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "flags 0x2", .scene = {.flags = 0x2}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "flags 0xFFFFFFFE", .scene = {.flags = 0xFFFFFFFEu}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "flags 0x80000001", .scene = {.flags = 0x80000001u}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    {.rule = "flags 0xFFFFFFF3", .scene = {.flags = 0xFFFFFFF3u}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},

    // The continuity bits: 8 takes the first point out of the segments, 4
    // the last; a curve left with no segment asks for no point, one left
    // with a segment asks for each of its points once (they shape the
    // tangents), in curve order.
    {.rule = "4 points flags 0x5", .scene = {.flags = 0x5}, .result = 0, .trace = Shows(1, "2.000000 m"), .fetched = kAll},
    {.rule = "4 points flags 0x9", .scene = {.flags = 0x9}, .result = 0, .trace = Shows(1, "2.000000 m"), .fetched = kAll},
    {.rule = "4 points flags 0xD", .scene = {.flags = 0xD}, .result = 0, .trace = Shows(1, "1.000000 m"), .fetched = kAll},
    {.rule = "4 points every flag bit", .scene = {.flags = 0xFFFFFFFFu}, .result = 0, .trace = Shows(1, "1.000000 m"), .fetched = kAll},
    {.rule = "3 points flags 0x5", .scene = {.flags = 0x5, .points = kThree}, .result = 0, .trace = Shows(1, "1.000000 m"), .fetched = "0 1 2"},
    {.rule = "3 points flags 0x9", .scene = {.flags = 0x9, .points = kThree}, .result = 0, .trace = Shows(1, "1.000000 m"), .fetched = "0 1 2"},
    {.rule = "3 points flags 0xD", .scene = {.flags = 0xD, .points = kThree}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "2 points flags 0x5", .scene = {.flags = 0x5, .points = kTwo}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "2 points flags 0x9", .scene = {.flags = 0x9, .points = kTwo}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "2 points flags 0xD", .scene = {.flags = 0xD, .points = kTwo}, .result = 0, .trace = Shows(1, "0.000000 m"), .held = 2},

    // The point count: 0 and 1 add nothing and ask for nothing; 2 is one
    // segment; a repeated point is asked for each time it is listed.
    {.rule = "0 points", .scene = {.points = kNone}, .result = 0, .trace = Shows(1, "0.000000 m"), .held = 1},
    {.rule = "0 points with an array", .scene = {.points = kNone, .arrayForNone = true}, .result = 0, .trace = Shows(1, "0.000000 m"), .held = 1},
    {.rule = "1 point", .scene = {.points = {2}}, .result = 0, .trace = Shows(1, "0.000000 m"), .held = 2},
    {.rule = "2 points", .scene = {.points = kTwo}, .result = 0, .trace = Shows(1, "1.000000 m"), .fetched = "0 1", .held = 2},
    {.rule = "2 points listed backwards", .scene = {.points = {3, 0}}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = "3 0"},
    {.rule = "a repeated point", .scene = {.points = {0, 1, 1, 2}}, .result = 0, .trace = Shows(1, "2.192444 m"), .fetched = "0 1 1 2"},
    {.rule = "count 0 over a list of 4", .scene = {.count = 0}, .result = 0, .trace = Shows(1, "0.000000 m"), .held = 1},
    {.rule = "count 2 over a list of 4", .scene = {.count = 2}, .result = 0, .trace = Shows(1, "1.000000 m"), .fetched = "0 1"},
    {.rule = "a null surface name", .scene = {.nullSurface = true}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},

    // A bad point list on a selected curve: no total, and no point asked for.
    {.rule = "1 point with a null array", .scene = {.points = {0}, .nullPoints = true}, .result = 0, .trace = Shows(1, kBadList)},
    {.rule = "2 points with a null array", .scene = {.points = kTwo, .nullPoints = true}, .result = 0, .trace = Shows(1, kBadList)},
    {.rule = "4 points with a null array", .scene = {.nullPoints = true}, .result = 0, .trace = Shows(1, kBadList)},
    {.rule = "count -1", .scene = {.count = -1}, .result = 0, .trace = Shows(1, kBadList)},
    {.rule = "count INT32_MIN", .scene = {.count = INT32_MIN}, .result = 0, .trace = Shows(1, kBadList)},
    {.rule = "count 2^27 + 1", .scene = {.count = (1 << 27) + 1, .longArray = true}, .fail = {.when = Fail::inRun, .at = 1}, .result = 0, .trace = Shows(1, kBadList)},
    {.rule = "count 2^27, its copy failing", .scene = {.count = 1 << 27, .longArray = true}, .fail = {.when = Fail::inRun, .at = 1}, .result = 0, .trace = Shows(1, kNoMemory)},
    {.rule = "count INT32_MAX over a list of 4", .scene = {.count = INT32_MAX}, .result = 0, .trace = Shows(1, kBadList)},
    {.rule = "a bad list among good curves", .scene = {.copies = 3, .points = kTwo, .nullPoints = true}, .result = 0, .trace = Shows(3, kBadList)},
    // ... only a selected curve's list is looked at.
    {.rule = "an unselected curve with a null array", .scene = {.flags = 0, .nullPoints = true}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "a face with a null array", .scene = {.type = 0x46414345u, .nullPoints = true}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "an unselected curve with count -1", .scene = {.flags = 0, .count = -1}, .result = 0, .trace = Shows(1, "0.000000 m")},

    // Point records: a null one ends the run at that point, with no total.
    {.rule = "no record for the first point", .host = {.missingPoints = {0}}, .result = 0, .trace = Shows(1, kNoPoint), .fetched = "0"},
    {.rule = "no record for the third point", .host = {.missingPoints = {2}}, .result = 0, .trace = Shows(1, kNoPoint), .fetched = "0 1 2"},
    {.rule = "no record for the last point", .host = {.missingPoints = {3}}, .result = 0, .trace = Shows(1, kNoPoint), .fetched = kAll},
    {.rule = "no record for a continuity point", .host = {.missingPoints = {0}}, .scene = {.flags = 0x9}, .result = 0, .trace = Shows(1, kNoPoint), .fetched = "0"},
    {.rule = "no record for a point of a curve with no segment", .host = {.missingPoints = {0}}, .scene = {.flags = 0x9, .points = kTwo}, .result = 0, .trace = Shows(1, "0.000000 m")},

    // Several curves: each measured, in scan order; the queue grows at the 15th.
    {.rule = "nothing selected", .scene = {.copies = 0}, .result = 0, .trace = Shows(0, "0.000000 m"), .held = 1},
    // Each activation starts afresh: the service acquired and the context bound again, a new edit.
    {.rule = "two runs in one load", .result = 0, .trace = Then(Shows(1, "3.000000 m"), Shows(1, "3.000000 m")), .fetched = kAll + " | " + kAll, .twice = true},
    {.rule = "two runs in one load, no message service", .host = {.missingServices = {"Info Messages 2"}}, .result = 2, .trace = Then(kNoMessages, kNoMessages), .fetched = " | ", .twice = true},
    {.rule = "two runs in one load, product word 0", .host = {.productWord = 0}, .result = 0, .trace = Then(kNoProduct, kNoProduct), .fetched = " | ", .twice = true},
    {.rule = "two runs in one load, the binding failing", .host = {.missingServices = {"File Request"}}, .result = 0, .trace = Then(Unbound({"File Request"}), Unbound({"File Request"})), .fetched = " | ", .twice = true},
    {.rule = "two runs in one load, the edit refused", .host = {.refuseEdit = true}, .result = 0, .trace = Then(Refused(), Refused()), .fetched = " | ", .twice = true},
    {.rule = "a face, then a curve", .scene = {.copies = 2, .type = 0x46414345u}, .result = 0, .trace = Shows(2, "3.000000 m"), .fetched = kAll, .held = 2},
    {.rule = "an unselected curve, then a curve", .scene = {.copies = 2, .flags = 0}, .result = 0, .trace = Shows(2, "3.000000 m"), .fetched = kAll, .held = 2},
    {.rule = "a curve of 0 points, then a curve", .scene = {.copies = 2, .count = 0}, .result = 0, .trace = Shows(2, "3.000000 m"), .fetched = kAll, .held = 2},
    {.rule = "a curve with no segment, then a curve", .scene = {.copies = 2, .flags = 0xD, .points = kTwo}, .result = 0, .trace = Shows(2, "1.000000 m"), .fetched = "0 1"},
    {.rule = "2 curves", .scene = {.copies = 2}, .result = 0, .trace = Shows(2, "6.000000 m"), .fetched = Times(kAll, 2)},
    {.rule = "14 curves", .scene = {.copies = 14, .points = kTwo}, .result = 0, .trace = Shows(14, "14.000000 m"), .fetched = Times("0 1", 14), .held = 15},
    {.rule = "15 curves", .scene = {.copies = 15, .points = kTwo}, .result = 0, .trace = Shows(15, "15.000000 m"), .fetched = Times("0 1", 15), .held = 16},
    {.rule = "30 curves", .scene = {.copies = 30, .points = kTwo}, .result = 0, .trace = Shows(30, "30.000000 m"), .fetched = Times("0 1", 30), .held = 31},
    // ... and past every width a count could be cut to: 16 bits of points, the slot array's growth past 2^16.
    {.rule = "a curve of 65,537 points", .scene = {.points = Upto(65537)}, .result = 0, .trace = Shows(1, "65536.000000 m"), .fetched = Counting(65537), .held = 2},
    {.rule = "61,440 curves", .scene = {.copies = 61440, .points = kTwo}, .result = 0, .trace = Shows(61440, "61440.000000 m"), .fetched = Times("0 1", 61440), .held = 61441},

    // Memory. The queue's slot array failing at load is taken again at the
    // first append; a failure in a run shows no total and asks for no
    // point, and the next run measures. Nothing is left after unload.
    {.rule = "the load's allocation fails", .fail = {.when = Fail::atLoad, .at = 1}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll, .next = "3.000000 m"},
    {.rule = "the load's allocation fails, nothing selected", .scene = {.copies = 0}, .fail = {.when = Fail::atLoad, .at = 1}, .result = 0, .trace = Shows(0, "0.000000 m"), .next = "0.000000 m", .held = 0},
    {.rule = "the load's allocation fails, 15 curves", .scene = {.copies = 15, .points = kTwo}, .fail = {.when = Fail::atLoad, .at = 1}, .result = 0, .trace = Shows(15, "15.000000 m"), .fetched = Times("0 1", 15), .next = "15.000000 m"},
    {.rule = "every allocation fails from the load on", .fail = {.when = Fail::atLoad, .at = 1, .andLater = true}, .result = 0, .trace = Shows(1, kNoMemory), .next = "3.000000 m"},
    {.rule = "the run's first allocation fails", .fail = {.when = Fail::inRun, .at = 1}, .result = 0, .trace = Shows(1, kNoMemory), .next = "3.000000 m"},
    {.rule = "the run's last allocation fails", .fail = {.when = Fail::inRun, .at = kLast}, .result = 0, .trace = Shows(1, kNoMemory), .next = "3.000000 m"},
    {.rule = "every allocation of the run fails", .fail = {.when = Fail::inRun, .at = 1, .andLater = true}, .result = 0, .trace = Shows(1, kNoMemory), .next = "3.000000 m"},
    {.rule = "the run's first allocation fails, 15 curves", .scene = {.copies = 15, .points = kTwo}, .fail = {.when = Fail::inRun, .at = 1}, .result = 0, .trace = Shows(15, kNoMemory), .next = "15.000000 m"},
    {.rule = "each allocation of the run fails in turn", .fail = {.when = Fail::inRun, .at = kEach}, .result = 0, .trace = Shows(1, kNoMemory), .next = "3.000000 m"},
    {.rule = "each allocation of the run fails in turn, 15 curves", .scene = {.copies = 15, .points = kTwo}, .fail = {.when = Fail::inRun, .at = kEach}, .result = 0, .trace = Shows(15, kNoMemory), .next = "15.000000 m"},
    {.rule = "the run's last allocation fails, 15 curves", .scene = {.copies = 15, .points = kTwo}, .fail = {.when = Fail::inRun, .at = kLast}, .result = 0, .trace = Shows(15, kNoMemory), .next = "15.000000 m"},

    // A block the module cannot get, of any of its four kinds (a curve's
    // point IDs, the queue's slot array, the measurement's batch, the
    // position cache), shows no total; no point is asked for after the
    // refusal, and the next run, with memory to spare, measures. Each row's
    // run asks for blocks of its kind, and every block of the run is refused
    // in turn; then the largest of the run, as a fragmented address space
    // refuses what it cannot place.
    {.rule = "a refused block of point IDs", .scene = {.copies = 2, .others = Upto(4000)}, .fail = {.when = Fail::inRun, .at = kEach}, .result = 0, .trace = Shows(2, kNoMemory), .fetched = kUpToTheRefusal, .next = "4002.000000 m"},
    {.rule = "a refused slot array", .scene = {.copies = 480, .points = kTwo}, .fail = {.when = Fail::inRun, .at = kEach}, .result = 0, .trace = Shows(480, kNoMemory), .fetched = kUpToTheRefusal, .next = "480.000000 m"},
    {.rule = "a refused slot array, as the largest block", .scene = {.copies = 480, .points = kTwo}, .fail = {.when = Fail::inRun, .at = kLargest}, .result = 0, .trace = Shows(480, kNoMemory), .fetched = kUpToTheRefusal, .next = "480.000000 m"},
    {.rule = "a refused batch, nothing selected", .scene = {.copies = 0}, .fail = {.when = Fail::inRun, .at = kEach}, .result = 0, .trace = Shows(0, kNoMemory), .fetched = kUpToTheRefusal, .next = "0.000000 m"},
    {.rule = "a refused batch, as the largest block", .scene = {.copies = 0}, .fail = {.when = Fail::inRun, .at = kLargest}, .result = 0, .trace = Shows(0, kNoMemory), .fetched = kUpToTheRefusal, .next = "0.000000 m"},
    {.rule = "a refused position cache", .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fail = {.when = Fail::inRun, .at = kEach}, .result = 0, .trace = Shows(2, kNoMemory), .fetched = kUpToTheRefusal, .next = "3999.000000 m"},
    {.rule = "a refused position cache, as the largest block", .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fail = {.when = Fail::inRun, .at = kLargest}, .result = 0, .trace = Shows(2, kNoMemory), .fetched = kUpToTheRefusal, .next = "3999.000000 m"},

    // Faults in combination. The first fault in the run's own order is the
    // one shown: the scan keeps only its first, in the order the host hands
    // the polygons over, and goes on collecting to its end; the measurement
    // runs only after a scan without fault, so a fault of the scan hides
    // every later one and no point is asked for; it stops at its first
    // fault, curve by curve in queue order (the curve's cache, then its
    // points in order). The next run, with memory to spare, shows what is
    // left.
    {.rule = "a failed copy, then a bad point list", .scene = {.copies = 2, .odd = 1, .nullPoints = true}, .fail = {.when = Fail::inRun, .at = 1}, .result = 0, .trace = Shows(2, kNoMemory), .next = kBadList},
    {.rule = "a failed slot copy, then a bad point list", .scene = {.copies = 2, .odd = 1, .nullPoints = true}, .fail = {.when = Fail::inRun, .at = 2}, .result = 0, .trace = Shows(2, kNoMemory), .next = kBadList},
    {.rule = "a bad point list, then a failed copy", .scene = {.copies = 2, .nullPoints = true}, .fail = {.when = Fail::inRun, .at = 1}, .result = 0, .trace = Shows(2, kBadList), .next = kBadList},
    {.rule = "a failed copy of a curve with a missing point", .host = {.missingPoints = {2}}, .fail = {.when = Fail::inRun, .at = 1}, .result = 0, .trace = Shows(1, kNoMemory), .next = kNoPoint},
    {.rule = "a bad point list, then a curve with a missing point", .host = {.missingPoints = {2}}, .scene = {.copies = 2, .nullPoints = true}, .result = 0, .trace = Shows(2, kBadList), .next = kBadList},
    {.rule = "a failed copy, a bad point list and a missing point", .host = {.missingPoints = {2}}, .scene = {.copies = 3, .odd = 1, .nullPoints = true}, .fail = {.when = Fail::inRun, .at = 1}, .result = 0, .trace = Shows(3, kNoMemory), .next = kBadList},
    {.rule = "a bad point list, a failed copy and a missing point", .host = {.missingPoints = {2}}, .scene = {.copies = 3, .nullPoints = true}, .fail = {.when = Fail::inRun, .at = 1}, .result = 0, .trace = Shows(3, kBadList), .next = kBadList},
    {.rule = "a refused cache, then a missing point", .host = {.missingPoints = {2000}}, .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fail = {.when = Fail::inRun, .at = kLargest}, .result = 0, .trace = Shows(2, kNoMemory), .fetched = Counting(2000), .next = kNoPoint},
    {.rule = "a missing point, then a refused cache", .host = {.missingPoints = {1999}}, .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fail = {.when = Fail::inRun, .at = kLargest}, .result = 0, .trace = Shows(2, kNoPoint), .fetched = Counting(2000), .next = kNoPoint},
};
// clang-format on

void PrintTo(const Row& row, std::ostream* out) { *out << row.rule; }

// ---- The host ----

host::Scene SceneOf(const Polygons& p) {
  host::Scene scene;
  std::uint32_t points = 4;
  for (const std::uint32_t i : p.points) points = std::max(points, i + 1);
  for (const std::uint32_t i : p.others) points = std::max(points, i + 1);
  for (std::uint32_t i = 0; i < points; ++i) scene.points.push_back({i + 1, {static_cast<double>(i), 0, 0}});
  scene.layers.push_back({1, true});
  for (int c = 0; c < p.copies; ++c) {
    const bool odd = c == p.odd;
    scene.polygons.push_back({static_cast<std::uint32_t>(c + 1), odd ? p.type : kCurv, odd ? p.flags : 1u, "Default", 0,
                              odd || p.others.empty() ? p.points : p.others});
  }
  return scene;
}

// Room for the limit of 2^27 point IDs and one more, all zero, none a valid
// handle: address space only, no page of it is touched unless read.
const PointId* LongArray() {
  static void* const ids = mmap(nullptr, ((std::size_t{1} << 27) + 1) * sizeof(PointId), PROT_READ,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return ids != MAP_FAILED ? static_cast<const PointId*>(ids) : nullptr;
}

// Hands a record over as the row says its odd one is.
void HandOver(const Polygons& p, PolygonInfo& info) {
  static const PointId kSpare[1] = {};
  if (p.count != kAsListed) info.pointCount = p.count;
  if (p.nullPoints) info.points = nullptr;
  if (p.arrayForNone && info.points == nullptr) info.points = kSpare;
  if (p.longArray) info.points = LongArray();
  if (p.nullSurface) info.surfaceName = nullptr;
}

bool AllZero(const ServerRecord& r) {
  return r.className == nullptr && r.serverName == nullptr && r.activate == nullptr && r.tagInfo == nullptr;
}

// The descriptor of the module file at `path`, read through a session as
// the host opens one: the start hook's value is what the session kept for
// the end hook, which closing the session then calls.
Lines DescriptorLines(const std::string& path) {
  host::ModuleSession session;
  std::string error;
  if (!host::OpenSession(path, session, error)) return {error};
  const ModuleDescriptor& d = *session.module.descriptor;
  Lines lines = {"synchronisation code " + host::HexCode(d.syncCode),
                 "format version " + std::to_string(d.formatVersion), "platform code " + host::HexCode(d.platformCode),
                 "start hook -> " + std::to_string(reinterpret_cast<std::uintptr_t>(session.startValue))};
  Lines servers;
  int count = 0;
  for (; count < 16 && !AllZero(d.servers[count]); ++count) {
    const ServerRecord& r = d.servers[count];
    servers.push_back("server " + std::to_string(count + 1) + ": " + host::DescribeServer(r) +
                      (r.activate != nullptr ? ", an activation" : ", no activation") +
                      (r.tagInfo != nullptr ? ", a tag" : ", no tag"));
  }
  host::CloseSession(session);
  lines.push_back("end hook returned");
  lines.insert(lines.end(), servers.begin(), servers.end());
  lines.push_back("an all-zero record after " + std::to_string(count) + (count == 1 ? " server" : " servers"));
  return lines;
}

std::string Joined(const std::vector<std::uint32_t>& indexes) {
  std::ostringstream text;
  for (std::size_t i = 0; i < indexes.size(); ++i)
    text << (i != 0 ? " " : "") << (indexes[i] == SimHost::kUnknownPoint ? "?" : std::to_string(indexes[i]));
  return text.str();
}

// The row's trace with its point lookups counted from `fetched`, the points
// asked for by run, " | " between runs.
Lines ExpectedTrace(const Row& row, const std::string& fetchedText) {
  std::vector<std::size_t> fetched(1, 0);  // by run
  std::istringstream points(fetchedText);
  for (std::string token; points >> token;) {
    if (token == "|") {
      fetched.push_back(0);
    } else {
      ++fetched.back();
    }
  }
  Lines lines;
  std::size_t run = 0;
  for (const std::string& line : row.trace) {
    if (line != kPointInfo) {
      lines.push_back(line);
      continue;
    }
    const std::size_t n = run < fetched.size() ? fetched[run] : 0;
    if (n != 0) lines.push_back("pointinfo " + std::to_string(n));
    ++run;
  }
  return lines;
}

// What every route can make of the row: its scene, its host, its runs: the
// row's activation, its second when it runs twice, and the next with memory
// to spare.
testing::RunSetup SharedSetupOf(const Row& row) {
  testing::RunSetup setup;
  setup.scene = SceneOf(row.scene);
  setup.host = row.host;
  setup.activations = 1 + (row.twice ? 1 : 0) + (row.next != nullptr ? 1 : 0);
  return setup;
}

bool HandsOverAsIs(const Polygons& p) {
  return p.count == kAsListed && !p.nullPoints && !p.arrayForNone && !p.longArray && !p.nullSurface;
}

// The row's run by `route`, with `fault` armed for the module file. Only the
// module file's route hands records over as the row bends them and fails
// allocations; a row that asks for either by another route is refused.
testing::Outcome RunRow(const Row& row, Route route, const testing::Fault& fault) {
  if (route != Route::moduleFile) {
    if (!HandsOverAsIs(row.scene) || row.fail.when != Fail::never)
      return {.error = std::string("only the module file's route bends records and fails allocations, not ") +
                       testing::RouteName(route)};
    return testing::Run(route, SharedSetupOf(row));
  }
  testing::ModuleFileSetup setup;
  static_cast<testing::RunSetup&>(setup) = SharedSetupOf(row);
  if (row.fail.when != Fail::never) {
    setup.fault = fault;
    setup.fault.from = row.fail.when == Fail::atLoad ? testing::CountFrom::load : testing::CountFrom::firstRun;
  }
  const Polygons polygons = row.scene;
  if (!HandsOverAsIs(polygons)) {
    setup.here.polygonHook = [polygons](std::size_t index, PolygonInfo& info, std::vector<PointId>&) {
      if (index == static_cast<std::size_t>(polygons.odd)) HandOver(polygons, info);
    };
  }
  return testing::Run(setup);
}

// The n-th allocation failed, and with `andLater` every one after it.
testing::Fault Nth(std::int64_t n, bool andLater) {
  return {andLater ? testing::FaultKind::fromThenOn : testing::FaultKind::once, n};
}

// Runs the row by `route` with `failure` and holds what the host saw to it.
// Answers whether the failure was injected: the module made at least
// failure.failAt allocations. A sweep's run past the last allocation
// injects none and is held only to what every run keeps (no exception, no
// violation, nothing left after unload), not to the row's failed outcome.
bool Check(const Row& row, Route route, const testing::Fault& fault, bool sweeping = false) {
  const testing::Outcome seen = RunRow(row, route, fault);
  if (!seen.error.empty()) {
    ADD_FAILURE() << seen.error;
    return false;
  }
  const bool injected = fault.kind == testing::FaultKind::blocksOver || seen.allocations >= fault.n;
  EXPECT_EQ(seen.violation, "");
  for (const testing::Activation& a : seen.activations) EXPECT_EQ(a.escaped, "") << "an exception left ActivateCommand";
  if (route == Route::moduleFile) {
    EXPECT_FALSE(seen.stayedLoaded) << "the module stayed loaded";
    EXPECT_EQ(seen.leftAfterUnload, 0) << "blocks left after unload";
  }
  if (route == Route::commandLine) {
    EXPECT_EQ(seen.err, "") << "the host's own lines";
    EXPECT_EQ(seen.status, row.result == 0 ? 0 : 1) << seen.err;
  }
  if (sweeping && !injected) return false;
  const std::size_t runs = row.twice ? 2 : 1;
  if (seen.activations.size() < runs) {
    ADD_FAILURE() << "the host saw " << seen.activations.size() << " activations";
    return injected;
  }
  EXPECT_EQ(seen.activations[0].result, row.result);
  std::string fetched = Joined(seen.activations[0].fetched);
  Lines trace = seen.activations[0].trace;
  if (row.twice) {
    fetched += " | " + Joined(seen.activations[1].fetched);
    trace.insert(trace.end(), seen.activations[1].trace.begin(), seen.activations[1].trace.end());
  }
  if (row.fetched == kUpToTheRefusal) {
    EXPECT_EQ(seen.fetchedAfterRefusal, 0) << "points asked for after the refused block";
    EXPECT_EQ(trace, ExpectedTrace(row, fetched));
  } else {
    EXPECT_EQ(trace, ExpectedTrace(row, row.fetched));
    // The command line folds the points into a count, which the trace holds.
    if (route != Route::commandLine) {
      EXPECT_EQ(fetched, row.fetched) << "the points asked for";
    }
  }
  if (row.next != nullptr) {
    const testing::Activation& next = seen.activations.back();
    EXPECT_EQ(next.messages.empty() ? "(no message)" : next.messages.back().second, row.next)
        << "the next run's message";
  }
  if (row.held != kUnchecked) {
    EXPECT_EQ(seen.activations[0].held, row.held) << "blocks held after the run";
  }
  return injected;
}

// The row as it runs: the descriptor read, or the command run by each of
// its routes, with its failure.
void Holds(const Row& row) {
  if (row.trace == kDescriptor) {
    EXPECT_EQ(DescriptorLines(CURVETALLY_MODULE_FILE), row.trace);
    return;
  }
  for (const Route route : row.routes) {
    SCOPED_TRACE(std::string("by ") + testing::RouteName(route));
    if (row.fail.at >= 0) {
      Check(row, route, Nth(row.fail.at, row.fail.andLater));
      continue;
    }
    // The run's own allocations, healthy and with every point served.
    Row healthy = row;
    healthy.host.missingPoints.clear();
    healthy.fail = {};
    const testing::Outcome plain = RunRow(healthy, route, {});
    ASSERT_GT(plain.allocations, 0) << "the run allocates nothing";
    if (row.fail.at == kLast) {
      Check(row, route, Nth(plain.allocations, row.fail.andLater));
    } else if (row.fail.at == kLargest) {
      Check(row, route, {testing::FaultKind::blocksOver, plain.largestBlock - 1});
    } else {
      const std::int64_t injected = testing::FailEachAllocationInTurn([&](std::int64_t n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " failed");
        return Check(row, route, Nth(n, row.fail.andLater), true) && !::testing::Test::HasFailure();
      });
      EXPECT_EQ(injected, plain.allocations) << "the blocks refused in turn";
    }
  }
}

class Contract : public ::testing::TestWithParam<Row> {};

TEST_P(Contract, Holds) {
  const Row& row = GetParam();
  if (row.each.empty()) {
    Holds(row);
    return;
  }
  for (const Value& value : row.each) {
    SCOPED_TRACE(value.name);
    Row one = row;
    one.each.clear();
    value.apply(one);
    Holds(one);
  }
}

std::string RuleName(const ::testing::TestParamInfo<Row>& info) { return testing::TestNameOf(info.param.rule); }

INSTANTIATE_TEST_SUITE_P(Rows, Contract, ::testing::ValuesIn(kRows), RuleName);

}  // namespace
}  // namespace curvetally
