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
// kRows; its name becomes the test's name. The descriptor the host reads is
// a test of its own, Descriptor.AsTheHostReadsIt.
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
#include "tests/support/CommandTraces.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/FaultDriver.h"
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

// Points by their index in the scene.
using Points = std::vector<std::uint32_t>;

// The polygons of the one selected layer: `copies` records, indexes into
// the scene's points, which lie on the x axis one apart (point i at x = i;
// at least four). The record at `odd` (the first unless told) lists `points`
// and is handed over as the other fields say; the rest are plain selected
// curves listing `others`, or `points` when `others` is empty.
struct Polygons {
  int copies = 1;
  std::uint32_t type = kCurv;
  std::uint32_t flags = 1;  // bit 0: selected
  Points points = {0, 1, 2, 3};
  Points others = {};
  int odd = 0;
  std::int32_t count = kAsListed;  // the point count handed over, when not the list's length
  bool nullPoints = false;         // no point array, whatever the count
  bool arrayForNone = false;       // an empty list handed over with an array all the same
  bool longArray = false;          // an array as long as the limit of 2^27 points and one more, never filled
  bool nullSurface = false;
};

constexpr std::int64_t kUnchecked = -1;

using testing::CountFrom;
using testing::EachInTurn;
using testing::FaultKind;
using testing::Given;
using testing::LargestBlock;
using testing::RunsLast;

// ---- What the host sees ----

// The trace lines of a run, as host/CallLog.h spells them
// (tests/support/CommandTraces.h).
// The points a run asks for.
enum class Asked : std::uint8_t {
  listed,  // the run's points, in call order
  // Those asked for before the run's refused block, none after it: as many
  // lookups as the host had served when the allocator refused the block.
  upToTheRefusal,
};

// What the host sees of one activation: the calls through the scan, the
// points then asked for, one after another, and the calls after them (the
// message, done, the result). A run that asks for no point has its whole
// trace in `calls`.
struct RunSeen {
  Lines calls;
  Points points;
  Asked asked = Asked::listed;
  Lines rest;

  RunSeen(Lines all) : calls(std::move(all)) {}  // not explicit: a row writes a run of calls alone as its lines
  RunSeen(Lines calls, Points points, Asked asked, Lines rest)
      : calls(std::move(calls)), points(std::move(points)), asked(asked), rest(std::move(rest)) {}
};

// The host folds consecutive point lookups into one line: "pointinfo N", or
// none for none.
Lines PointInfo(std::size_t lookups) {
  if (lookups == 0) return {};
  return {"pointinfo " + std::to_string(lookups)};
}

using testing::Binding;
using testing::Info;
using testing::kAcquire;
using testing::kBadVersion;
using testing::kNoMessages;
using testing::kNoProduct;
using testing::Refused;
using testing::Then;
using testing::Unbound;

// A whole run: bound, the edit begun with no buffers and the user's
// selection, one scan of the selected layers visiting `polygons`, the
// points, one message while the edit is open, done with no error and the
// selection unchanged.
RunSeen Shows(int polygons, const std::string& text, Points points, Asked asked) {
  const Lines scanned = {"begin 0 0 1 -> edit", "scan 3 -> " + std::to_string(polygons) + " polygons"};
  return {Then(Then({kAcquire}, Binding()), scanned), std::move(points), asked, {Info(text), "done 0 0", "result 0"}};
}
// ... asking for `points`, by index, in call order.
RunSeen Shows(int polygons, const std::string& text, Points points = {}) {
  return Shows(polygons, text, std::move(points), Asked::listed);
}
// ... asking for points up to its refused block.
RunSeen Shows(int polygons, const std::string& text, Asked asked) { return Shows(polygons, text, {}, asked); }


const char* const kBadList = testing::kBadPointList;
const char* const kNoPoint = testing::kNoPosition;
const char* const kNoMemory = testing::kOutOfMemory;

// Points 0 to n - 1, as a list and as the points asked for.
Points Upto(std::uint32_t n) {
  Points points(n);
  for (std::uint32_t i = 0; i < n; ++i) points[i] = i;
  return points;
}

Points Times(const Points& points, int n) {
  Points all;
  for (int i = 0; i < n; ++i) all.insert(all.end(), points.begin(), points.end());
  return all;
}

// The descriptor as the host reads it: its codes, the start hook's value,
// which the end hook is then handed, and the server list to its all-zero
// record.
constexpr std::uintptr_t kStartValue = 4;
const Lines kDescriptor = {
    "synchronisation code 0x04121994",
    "format version 3",
    "platform code 0x00000300",
    "start hook -> " + std::to_string(kStartValue),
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
  // Which of the module's allocations the host's process fails, in whatever
  // form the module asks (a nothrow form gets null, a throwing one
  // std::bad_alloc), and where (tests/support/FaultDriver.h): the n-th
  // counted from the load or from the run's start, the run's last, each of
  // the run's in turn, each in a load of its own, or every block as large as
  // the largest the run asks for when the host serves every point, as a
  // fragmented 32-bit address space refuses a block of any kind that it
  // cannot place. None unless told.
  testing::Injection fault;
  std::int32_t result;
  // What the host sees of the row's activations in one load, in order: its
  // run, and its second when the host activates the command again, set up
  // alike.
  std::vector<RunSeen> runs;
  const char* next = nullptr;  // the message of one more run in the same load, with memory to spare
  // The module's blocks held after the run, counted from before the load:
  // its slot array and the point array of each curve it collected with
  // points, kept until a later run overwrites them or the unload.
  std::int64_t held = kUnchecked;
  // The rule holds for each of these values, each run as the row with it set.
  std::vector<Value> each = {};
  // The routes the row runs by (tests/support/Run.h): the module file, and
  // where the rule is the same whoever runs the command, the others too.
  std::vector<Route> routes = {Route::moduleFile};
};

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
                        row.runs = {Unbound({name})};
                      }});
  }
  return values;
}

// A rule that holds whoever runs the command, and that the host's command
// line can set up: the module file in this process and curvetally-host.
const std::vector<Route> kEveryHost = {Route::moduleFile, Route::commandLine};

const Points kNone = {};
const Points kTwo = {0, 1};
const Points kThree = {0, 1, 2};
const Points kAll = {0, 1, 2, 3};

// clang-format off

const Row kRows[] = {
    // The interface version: exactly 3, every bit of it; any other gives 1
    // with no host call at all.
    {.rule = "version 3", .host = {.version = 3}, .result = 0, .runs = {Shows(1, "3.000000 m", kAll)}, .routes = kEveryHost},
    {.rule = "any other version", .result = 1, .runs = {kBadVersion},
     .each = Versions({2, 4, 1, 0, -3, 0x7, 0xB, 0x83, 0x103, 0x8003, 0x10003, 0x800003, 0x1000003, INT32_MIN + 3}), .routes = kEveryHost},
    {.rule = "version 4 and no message service", .host = {.version = 4, .missingServices = {"Info Messages 2"}}, .result = 1, .runs = {kBadVersion}, .routes = kEveryHost},

    // The message service: acquired first; without it 2, and nothing else asked.
    {.rule = "no message service", .host = {.missingServices = {"Info Messages 2"}}, .result = 2, .runs = {kNoMessages}, .routes = kEveryHost},
    {.rule = "no message service and product word 0", .host = {.missingServices = {"Info Messages 2"}, .productWord = 0}, .result = 2, .runs = {kNoMessages}, .routes = kEveryHost},

    // The product word: zero ends the binding after one lookup; any other
    // word, one bit of it in any byte, binds.
    {.rule = "product word 0", .host = {.productWord = 0}, .result = 0, .runs = {kNoProduct}, .routes = kEveryHost},
    {.rule = "product word 0 and Directory Info missing", .host = {.missingServices = {"Directory Info"}, .productWord = 0}, .result = 0, .runs = {kNoProduct}, .routes = kEveryHost},
    {.rule = "any other product word", .result = 0, .runs = {Shows(1, "3.000000 m", kAll)},
     .each = ProductWords({0x80, 0x100, 0x8000, 0x10000, 0x800000, 0x1000000, 0x80000000u, 0xFFFFFFFFu}), .routes = kEveryHost},

    // The eight services: all asked for, in order, even after a missing
    // one; any one missing gives 0 with no edit and no message.
    {.rule = "any one service missing", .result = 0, .each = EachRequiredServiceMissing()},
    {.rule = "the first and the last service missing", .host = {.missingServices = {"LWM: Dynamic Monitor", "Directory Info"}}, .result = 0, .runs = {Unbound({"LWM: Dynamic Monitor", "Directory Info"})}, .routes = kEveryHost},
    {.rule = "a service the command does not use missing", .host = {.missingServices = {"Scene Objects"}}, .result = 0, .runs = {Shows(1, "3.000000 m", kAll)}, .routes = kEveryHost},

    // The mesh edit refused: the refusal is the message, nothing is scanned.
    {.rule = "the edit refused", .host = {.refuseEdit = true}, .result = 0, .runs = {Refused()},
     .routes = {Route::moduleFile, Route::inProcess, Route::commandLine}},
    {.rule = "the edit refused with nothing selected", .host = {.refuseEdit = true}, .scene = {.copies = 0}, .result = 0, .runs = {Refused()}},

    // The type code: exactly 'CURV', every bit of every letter.
    {.rule = "type CURV", .scene = {.type = kCurv}, .result = 0, .runs = {Shows(1, "3.000000 m", kAll)}},
    {.rule = "any other type code", .result = 0, .runs = {Shows(1, "0.000000 m")},
     // DURV, BURV, CVRV, CUSV, CURW, curv, 'CURV' byte-swapped, FACE; each letter with its high bit
     .each = TypeCodes({0x44555256u, 0x42555256u, 0x43565256u, 0x43555356u, 0x43555257u, 0x63757276u, 0x56525543u,
                        0x46414345u, 0xC3555256u, 0x43D55256u, 0x4355D256u, 0x435552D6u})},

    // The selection: bit 0, whatever the others say.
    {.rule = "flags 0", .scene = {.flags = 0}, .result = 0, .runs = {Shows(1, "0.000000 m")}},
    {.rule = "flags 0x2", .scene = {.flags = 0x2}, .result = 0, .runs = {Shows(1, "0.000000 m")}},
    {.rule = "flags 0xFFFFFFFE", .scene = {.flags = 0xFFFFFFFEu}, .result = 0, .runs = {Shows(1, "0.000000 m")}},
    {.rule = "flags 0x80000001", .scene = {.flags = 0x80000001u}, .result = 0, .runs = {Shows(1, "3.000000 m", kAll)}},
    {.rule = "flags 0xFFFFFFF3", .scene = {.flags = 0xFFFFFFF3u}, .result = 0, .runs = {Shows(1, "3.000000 m", kAll)}},

    // The continuity bits: 8 takes the first point out of the segments, 4
    // the last; a curve left with no segment asks for no point, one left
    // with a segment asks for each of its points once (they shape the
    // tangents), in curve order.
    {.rule = "4 points flags 0x5", .scene = {.flags = 0x5}, .result = 0, .runs = {Shows(1, "2.000000 m", kAll)}},
    {.rule = "4 points flags 0x9", .scene = {.flags = 0x9}, .result = 0, .runs = {Shows(1, "2.000000 m", kAll)}},
    {.rule = "4 points flags 0xD", .scene = {.flags = 0xD}, .result = 0, .runs = {Shows(1, "1.000000 m", kAll)}},
    {.rule = "4 points every flag bit", .scene = {.flags = 0xFFFFFFFFu}, .result = 0, .runs = {Shows(1, "1.000000 m", kAll)}},
    {.rule = "3 points flags 0x5", .scene = {.flags = 0x5, .points = kThree}, .result = 0, .runs = {Shows(1, "1.000000 m", kThree)}},
    {.rule = "3 points flags 0x9", .scene = {.flags = 0x9, .points = kThree}, .result = 0, .runs = {Shows(1, "1.000000 m", kThree)}},
    {.rule = "3 points flags 0xD", .scene = {.flags = 0xD, .points = kThree}, .result = 0, .runs = {Shows(1, "0.000000 m")}},
    {.rule = "2 points flags 0x5", .scene = {.flags = 0x5, .points = kTwo}, .result = 0, .runs = {Shows(1, "0.000000 m")}},
    {.rule = "2 points flags 0x9", .scene = {.flags = 0x9, .points = kTwo}, .result = 0, .runs = {Shows(1, "0.000000 m")}},
    {.rule = "2 points flags 0xD", .scene = {.flags = 0xD, .points = kTwo}, .result = 0, .runs = {Shows(1, "0.000000 m")}, .held = 2},

    // The point count: 0 and 1 add nothing and ask for nothing; 2 is one
    // segment; a repeated point is asked for each time it is listed.
    {.rule = "0 points", .scene = {.points = kNone}, .result = 0, .runs = {Shows(1, "0.000000 m")}, .held = 1},
    {.rule = "0 points with an array", .scene = {.points = kNone, .arrayForNone = true}, .result = 0, .runs = {Shows(1, "0.000000 m")}, .held = 1},
    {.rule = "1 point", .scene = {.points = {2}}, .result = 0, .runs = {Shows(1, "0.000000 m")}, .held = 2},
    {.rule = "2 points", .scene = {.points = kTwo}, .result = 0, .runs = {Shows(1, "1.000000 m", kTwo)}, .held = 2},
    {.rule = "2 points listed backwards", .scene = {.points = {3, 0}}, .result = 0, .runs = {Shows(1, "3.000000 m", {3, 0})}},
    {.rule = "a repeated point", .scene = {.points = {0, 1, 1, 2}}, .result = 0, .runs = {Shows(1, "2.192444 m", {0, 1, 1, 2})}},
    {.rule = "count 0 over a list of 4", .scene = {.count = 0}, .result = 0, .runs = {Shows(1, "0.000000 m")}, .held = 1},
    {.rule = "count 2 over a list of 4", .scene = {.count = 2}, .result = 0, .runs = {Shows(1, "1.000000 m", kTwo)}},
    {.rule = "a null surface name", .scene = {.nullSurface = true}, .result = 0, .runs = {Shows(1, "3.000000 m", kAll)}},

    // A bad point list on a selected curve: no total, and no point asked for.
    {.rule = "1 point with a null array", .scene = {.points = {0}, .nullPoints = true}, .result = 0, .runs = {Shows(1, kBadList)}},
    {.rule = "2 points with a null array", .scene = {.points = kTwo, .nullPoints = true}, .result = 0, .runs = {Shows(1, kBadList)}},
    {.rule = "4 points with a null array", .scene = {.nullPoints = true}, .result = 0, .runs = {Shows(1, kBadList)}},
    {.rule = "count -1", .scene = {.count = -1}, .result = 0, .runs = {Shows(1, kBadList)}},
    {.rule = "count INT32_MIN", .scene = {.count = INT32_MIN}, .result = 0, .runs = {Shows(1, kBadList)}},
    {.rule = "count 2^27 + 1", .scene = {.count = (1 << 27) + 1, .longArray = true}, .fault = Given({FaultKind::once, 1}), .result = 0, .runs = {Shows(1, kBadList)}},
    {.rule = "count 2^27, its copy failing", .scene = {.count = 1 << 27, .longArray = true}, .fault = Given({FaultKind::once, 1}), .result = 0, .runs = {Shows(1, kNoMemory)}},
    {.rule = "count INT32_MAX over a list of 4", .scene = {.count = INT32_MAX}, .result = 0, .runs = {Shows(1, kBadList)}},
    {.rule = "a bad list among good curves", .scene = {.copies = 3, .points = kTwo, .nullPoints = true}, .result = 0, .runs = {Shows(3, kBadList)}},
    // ... only a selected curve's list is looked at.
    {.rule = "an unselected curve with a null array", .scene = {.flags = 0, .nullPoints = true}, .result = 0, .runs = {Shows(1, "0.000000 m")}},
    {.rule = "a face with a null array", .scene = {.type = 0x46414345u, .nullPoints = true}, .result = 0, .runs = {Shows(1, "0.000000 m")}},
    {.rule = "an unselected curve with count -1", .scene = {.flags = 0, .count = -1}, .result = 0, .runs = {Shows(1, "0.000000 m")}},

    // Point records: a null one ends the run at that point, with no total.
    {.rule = "no record for the first point", .host = {.missingPoints = {0}}, .result = 0, .runs = {Shows(1, kNoPoint, {0})}},
    {.rule = "no record for the third point", .host = {.missingPoints = {2}}, .result = 0, .runs = {Shows(1, kNoPoint, kThree)}},
    {.rule = "no record for the last point", .host = {.missingPoints = {3}}, .result = 0, .runs = {Shows(1, kNoPoint, kAll)}},
    {.rule = "no record for a continuity point", .host = {.missingPoints = {0}}, .scene = {.flags = 0x9}, .result = 0, .runs = {Shows(1, kNoPoint, {0})}},
    {.rule = "no record for a point of a curve with no segment", .host = {.missingPoints = {0}}, .scene = {.flags = 0x9, .points = kTwo}, .result = 0, .runs = {Shows(1, "0.000000 m")}},

    // Several curves: each measured, in scan order; the queue grows at the 15th.
    {.rule = "nothing selected", .scene = {.copies = 0}, .result = 0, .runs = {Shows(0, "0.000000 m")}, .held = 1},
    // Each activation starts afresh: the service acquired and the context bound again, a new edit.
    {.rule = "two runs in one load", .result = 0, .runs = {Shows(1, "3.000000 m", kAll), Shows(1, "3.000000 m", kAll)}},
    {.rule = "two runs in one load, no message service", .host = {.missingServices = {"Info Messages 2"}}, .result = 2, .runs = {kNoMessages, kNoMessages}},
    {.rule = "two runs in one load, product word 0", .host = {.productWord = 0}, .result = 0, .runs = {kNoProduct, kNoProduct}},
    {.rule = "two runs in one load, the binding failing", .host = {.missingServices = {"File Request"}}, .result = 0, .runs = {Unbound({"File Request"}), Unbound({"File Request"})}},
    {.rule = "two runs in one load, the edit refused", .host = {.refuseEdit = true}, .result = 0, .runs = {Refused(), Refused()}},
    {.rule = "a face, then a curve", .scene = {.copies = 2, .type = 0x46414345u}, .result = 0, .runs = {Shows(2, "3.000000 m", kAll)}, .held = 2},
    {.rule = "an unselected curve, then a curve", .scene = {.copies = 2, .flags = 0}, .result = 0, .runs = {Shows(2, "3.000000 m", kAll)}, .held = 2},
    {.rule = "a curve of 0 points, then a curve", .scene = {.copies = 2, .count = 0}, .result = 0, .runs = {Shows(2, "3.000000 m", kAll)}, .held = 2},
    {.rule = "a curve with no segment, then a curve", .scene = {.copies = 2, .flags = 0xD, .points = kTwo}, .result = 0, .runs = {Shows(2, "1.000000 m", kTwo)}},
    {.rule = "2 curves", .scene = {.copies = 2}, .result = 0, .runs = {Shows(2, "6.000000 m", Times(kAll, 2))}},
    {.rule = "14 curves", .scene = {.copies = 14, .points = kTwo}, .result = 0, .runs = {Shows(14, "14.000000 m", Times(kTwo, 14))}, .held = 15},
    {.rule = "15 curves", .scene = {.copies = 15, .points = kTwo}, .result = 0, .runs = {Shows(15, "15.000000 m", Times(kTwo, 15))}, .held = 16},
    {.rule = "30 curves", .scene = {.copies = 30, .points = kTwo}, .result = 0, .runs = {Shows(30, "30.000000 m", Times(kTwo, 30))}, .held = 31},
    // ... and past every width a count could be cut to: 16 bits of points, the slot array's growth past 2^16.
    {.rule = "a curve of 65,537 points", .scene = {.points = Upto(65537)}, .result = 0, .runs = {Shows(1, "65536.000000 m", Upto(65537))}, .held = 2},
    {.rule = "61,440 curves", .scene = {.copies = 61440, .points = kTwo}, .result = 0, .runs = {Shows(61440, "61440.000000 m", Times(kTwo, 61440))}, .held = 61441},

    // Memory. The queue's slot array failing at load is taken again at the
    // first append; a failure in a run shows no total and asks for no
    // point, and the next run measures. Nothing is left after unload.
    {.rule = "the load's allocation fails", .fault = Given({FaultKind::once, 1, CountFrom::load}), .result = 0, .runs = {Shows(1, "3.000000 m", kAll)}, .next = "3.000000 m"},
    {.rule = "the load's allocation fails, nothing selected", .scene = {.copies = 0}, .fault = Given({FaultKind::once, 1, CountFrom::load}), .result = 0, .runs = {Shows(0, "0.000000 m")}, .next = "0.000000 m", .held = 0},
    {.rule = "the load's allocation fails, 15 curves", .scene = {.copies = 15, .points = kTwo}, .fault = Given({FaultKind::once, 1, CountFrom::load}), .result = 0, .runs = {Shows(15, "15.000000 m", Times(kTwo, 15))}, .next = "15.000000 m"},
    {.rule = "every allocation fails from the load on", .fault = Given({FaultKind::fromThenOn, 1, CountFrom::load}), .result = 0, .runs = {Shows(1, kNoMemory)}, .next = "3.000000 m"},
    {.rule = "the run's first allocation fails", .fault = Given({FaultKind::once, 1}), .result = 0, .runs = {Shows(1, kNoMemory)}, .next = "3.000000 m"},
    {.rule = "the run's last allocation fails", .fault = RunsLast(FaultKind::once), .result = 0, .runs = {Shows(1, kNoMemory)}, .next = "3.000000 m"},
    {.rule = "every allocation of the run fails", .fault = Given({FaultKind::fromThenOn, 1}), .result = 0, .runs = {Shows(1, kNoMemory)}, .next = "3.000000 m"},
    {.rule = "the run's first allocation fails, 15 curves", .scene = {.copies = 15, .points = kTwo}, .fault = Given({FaultKind::once, 1}), .result = 0, .runs = {Shows(15, kNoMemory)}, .next = "15.000000 m"},
    {.rule = "each allocation of the run fails in turn", .fault = EachInTurn(FaultKind::once), .result = 0, .runs = {Shows(1, kNoMemory)}, .next = "3.000000 m"},
    {.rule = "each allocation of the run fails in turn, 15 curves", .scene = {.copies = 15, .points = kTwo}, .fault = EachInTurn(FaultKind::once), .result = 0, .runs = {Shows(15, kNoMemory)}, .next = "15.000000 m"},
    {.rule = "the run's last allocation fails, 15 curves", .scene = {.copies = 15, .points = kTwo}, .fault = RunsLast(FaultKind::once), .result = 0, .runs = {Shows(15, kNoMemory)}, .next = "15.000000 m"},

    // A block the module cannot get, of any of its four kinds (a curve's
    // point IDs, the queue's slot array, the measurement's batch, the
    // position cache), shows no total; no point is asked for after the
    // refusal, and the next run, with memory to spare, measures. Each row's
    // run asks for blocks of its kind, and every block of the run is refused
    // in turn; then the largest of the run, as a fragmented address space
    // refuses what it cannot place.
    {.rule = "a refused block of point IDs", .scene = {.copies = 2, .others = Upto(4000)}, .fault = EachInTurn(FaultKind::once), .result = 0, .runs = {Shows(2, kNoMemory, Asked::upToTheRefusal)}, .next = "4002.000000 m"},
    {.rule = "a refused slot array", .scene = {.copies = 480, .points = kTwo}, .fault = EachInTurn(FaultKind::once), .result = 0, .runs = {Shows(480, kNoMemory, Asked::upToTheRefusal)}, .next = "480.000000 m"},
    {.rule = "a refused slot array, as the largest block", .scene = {.copies = 480, .points = kTwo}, .fault = LargestBlock(), .result = 0, .runs = {Shows(480, kNoMemory, Asked::upToTheRefusal)}, .next = "480.000000 m"},
    {.rule = "a refused batch, nothing selected", .scene = {.copies = 0}, .fault = EachInTurn(FaultKind::once), .result = 0, .runs = {Shows(0, kNoMemory, Asked::upToTheRefusal)}, .next = "0.000000 m"},
    {.rule = "a refused batch, as the largest block", .scene = {.copies = 0}, .fault = LargestBlock(), .result = 0, .runs = {Shows(0, kNoMemory, Asked::upToTheRefusal)}, .next = "0.000000 m"},
    {.rule = "a refused position cache", .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fault = EachInTurn(FaultKind::once), .result = 0, .runs = {Shows(2, kNoMemory, Asked::upToTheRefusal)}, .next = "3999.000000 m"},
    {.rule = "a refused position cache, as the largest block", .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fault = LargestBlock(), .result = 0, .runs = {Shows(2, kNoMemory, Asked::upToTheRefusal)}, .next = "3999.000000 m"},

    // Faults in combination. The first fault in the run's own order is the
    // one shown: the scan keeps only its first, in the order the host hands
    // the polygons over, and goes on collecting to its end; the measurement
    // runs only after a scan without fault, so a fault of the scan hides
    // every later one and no point is asked for; it stops at its first
    // fault, curve by curve in queue order (the curve's cache, then its
    // points in order). The next run, with memory to spare, shows what is
    // left.
    {.rule = "a failed copy, then a bad point list", .scene = {.copies = 2, .odd = 1, .nullPoints = true}, .fault = Given({FaultKind::once, 1}), .result = 0, .runs = {Shows(2, kNoMemory)}, .next = kBadList},
    {.rule = "a failed slot copy, then a bad point list", .scene = {.copies = 2, .odd = 1, .nullPoints = true}, .fault = Given({FaultKind::once, 2}), .result = 0, .runs = {Shows(2, kNoMemory)}, .next = kBadList},
    {.rule = "a bad point list, then a failed copy", .scene = {.copies = 2, .nullPoints = true}, .fault = Given({FaultKind::once, 1}), .result = 0, .runs = {Shows(2, kBadList)}, .next = kBadList},
    {.rule = "a failed copy of a curve with a missing point", .host = {.missingPoints = {2}}, .fault = Given({FaultKind::once, 1}), .result = 0, .runs = {Shows(1, kNoMemory)}, .next = kNoPoint},
    {.rule = "a bad point list, then a curve with a missing point", .host = {.missingPoints = {2}}, .scene = {.copies = 2, .nullPoints = true}, .result = 0, .runs = {Shows(2, kBadList)}, .next = kBadList},
    {.rule = "a failed copy, a bad point list and a missing point", .host = {.missingPoints = {2}}, .scene = {.copies = 3, .odd = 1, .nullPoints = true}, .fault = Given({FaultKind::once, 1}), .result = 0, .runs = {Shows(3, kNoMemory)}, .next = kBadList},
    {.rule = "a bad point list, a failed copy and a missing point", .host = {.missingPoints = {2}}, .scene = {.copies = 3, .nullPoints = true}, .fault = Given({FaultKind::once, 1}), .result = 0, .runs = {Shows(3, kBadList)}, .next = kBadList},
    {.rule = "a refused cache, then a missing point", .host = {.missingPoints = {2000}}, .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fault = LargestBlock(), .result = 0, .runs = {Shows(2, kNoMemory, Upto(2000))}, .next = kNoPoint},
    {.rule = "a missing point, then a refused cache", .host = {.missingPoints = {1999}}, .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fault = LargestBlock(), .result = 0, .runs = {Shows(2, kNoPoint, Upto(2000))}, .next = kNoPoint},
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

// The descriptor of the real module file, read as the host reads it.
TEST(Descriptor, AsTheHostReadsIt) { EXPECT_EQ(DescriptorLines(CURVETALLY_MODULE_FILE), kDescriptor); }

// The points by index, "?" for one the scene does not hold; a long list cut
// short, with its length.
std::string Joined(const Points& indexes) {
  constexpr std::size_t kShown = 32;
  std::ostringstream text;
  text << "{";
  for (std::size_t i = 0; i < indexes.size() && i < kShown; ++i)
    text << (i != 0 ? " " : "") << (indexes[i] == SimHost::kUnknownPoint ? "?" : std::to_string(indexes[i]));
  if (indexes.size() > kShown) text << " ... (" << indexes.size() << " in all)";
  text << "}";
  return text.str();
}

// The run's trace as the host logs it, its point lookups `lookups`.
Lines TraceOf(const RunSeen& run, std::size_t lookups) {
  Lines lines = run.calls;
  const Lines points = PointInfo(lookups);
  lines.insert(lines.end(), points.begin(), points.end());
  lines.insert(lines.end(), run.rest.begin(), run.rest.end());
  return lines;
}

// What every route can make of the row: its scene, its host, its runs, and
// the next with memory to spare.
testing::RunSetup SharedSetupOf(const Row& row) {
  testing::RunSetup setup;
  setup.scene = SceneOf(row.scene);
  setup.host = row.host;
  setup.activations = static_cast<int>(row.runs.size()) + (row.next != nullptr ? 1 : 0);
  return setup;
}

bool HandsOverAsIs(const Polygons& p) {
  return p.count == kAsListed && !p.nullPoints && !p.arrayForNone && !p.longArray && !p.nullSurface;
}

bool Faulted(const testing::Injection& injection) {
  return injection.place != testing::FaultPlace::given || injection.fault.kind != FaultKind::none;
}

// The row's run by `route`, with `fault` armed for the module file. Only the
// module file's route hands records over as the row bends them and fails
// allocations; a row that asks for either by another route is refused.
testing::Outcome RunRow(const Row& row, Route route, const testing::Fault& fault) {
  if (route != Route::moduleFile) {
    if (!HandsOverAsIs(row.scene) || Faulted(row.fault))
      return {.error = std::string("only the module file's route bends records and fails allocations, not ") +
                       testing::RouteName(route)};
    return testing::Run(route, SharedSetupOf(row));
  }
  testing::ModuleFileSetup setup;
  static_cast<testing::RunSetup&>(setup) = SharedSetupOf(row);
  setup.fault = fault;
  const Polygons polygons = row.scene;
  if (!HandsOverAsIs(polygons)) {
    setup.here.polygonHook = [polygons](std::size_t index, PolygonInfo& info, std::vector<PointId>&) {
      if (index == static_cast<std::size_t>(polygons.odd)) HandOver(polygons, info);
    };
  }
  return testing::Run(setup);
}

// A line in `wrong` when `seen` is not `want`.
template <typename T>
void Expect(std::ostringstream& wrong, const std::string& what, const T& seen, const T& want) {
  if (!(seen == want))
    wrong << what << ": " << ::testing::PrintToString(seen) << ", not " << ::testing::PrintToString(want) << "\n";
}
void Expect(std::ostringstream& wrong, const std::string& what, const Points& seen, const Points& want) {
  if (seen != want) wrong << what << ": " << Joined(seen) << ", not " << Joined(want) << "\n";
}
void Expect(std::ostringstream& wrong, const std::string& what, const Lines& seen, const Lines& want) {
  if (seen == want) return;
  wrong << what << ":\n";
  for (const std::string& line : seen) wrong << "  " << line << "\n";
  wrong << "not:\n";
  for (const std::string& line : want) wrong << "  " << line << "\n";
}

// The row's run by `route` with `fault`, and what the host saw, held to the
// row: what every run keeps, then the row's own outcome.
testing::PointEnd Check(const Row& row, Route route, const testing::Fault& fault) {
  const testing::Outcome seen = RunRow(row, route, fault);
  if (!seen.error.empty()) return {.anyRun = seen.error + "\n"};
  std::ostringstream any;
  Expect(any, "the rule broken", seen.violation, std::string());
  for (const testing::Activation& a : seen.activations)
    Expect(any, "an exception left ActivateCommand", a.escaped, std::string());
  if (route == Route::moduleFile) {
    Expect(any, "the module stayed loaded", seen.stayedLoaded, false);
    Expect(any, "blocks left after unload", seen.leftAfterUnload, std::int64_t{0});
    Expect(any, "the start hook's value, as the session kept it", seen.startValue, kStartValue);
  }
  if (route == Route::commandLine) {
    std::string says;
    for (const RunSeen& run : row.runs) says += testing::HostSaysAfter(TraceOf(run, 0));
    Expect(any, "the host's own lines", seen.err, says);
    Expect(any, "the exit status", seen.status, row.result == 0 ? 0 : 1);
  }
  std::ostringstream own;
  const std::size_t runs = row.runs.size();
  if (runs == 0) own << "the row says nothing of what the host sees\n";
  if (seen.activations.size() < runs + (row.next != nullptr ? 1 : 0)) {
    own << "the host saw " << seen.activations.size() << " activations\n";
    return {any.str(), own.str()};
  }
  if (runs != 0) Expect(own, "the result", seen.activations[0].result, row.result);
  for (std::size_t i = 0; i < runs; ++i) {
    const RunSeen& want = row.runs[i];
    const testing::Activation& a = seen.activations[i];
    const std::string run = runs == 1 ? "" : "run " + std::to_string(i + 1) + ", ";
    std::size_t lookups = want.points.size();
    if (want.asked == Asked::upToTheRefusal) {
      if (i != 0) own << run << "up to the refusal: only the first run is faulted\n";
      Expect(own, run + "points asked for after the refused block", seen.fetchedAfterRefusal, std::int64_t{0});
      // As many lookups as the host had served when the allocator refused
      // the block, as the route noted them then.
      lookups = a.fetched.size() - static_cast<std::size_t>(seen.fetchedAfterRefusal);
    } else if (route != Route::commandLine) {
      // The command line folds the points into a count, which the trace holds.
      Expect(own, run + "the points asked for", a.fetched, want.points);
    }
    Expect(own, run + "the trace", a.trace, TraceOf(want, lookups));
  }
  if (row.next != nullptr) {
    const testing::Activation& next = seen.activations.back();
    Expect(own, "the next run's message",
           next.messages.empty() ? std::string("(no message)") : next.messages.back().second, std::string(row.next));
  }
  if (row.held != kUnchecked) Expect(own, "blocks held after the run", seen.activations[0].held, row.held);
  return {any.str(), own.str()};
}

// The row as it runs: the command run by each of its routes, at each point
// its fault names.
void Holds(const Row& row) {
  for (const Route route : row.routes) {
    SCOPED_TRACE(std::string("by ") + testing::RouteName(route));
    testing::FaultCase faultCase;
    faultCase.point = [&](const testing::Fault& fault) { return Check(row, route, fault); };
    // The run's own allocations, healthy and with every point served.
    faultCase.footprint = [&](const testing::Fault& noFault) {
      Row healthy = row;
      healthy.host.missingPoints.clear();
      const testing::Outcome plain = RunRow(healthy, route, noFault);
      return testing::Footprint{plain.allocations, plain.largestBlock};
    };
    const testing::Driven driven = testing::Drive(row.fault, faultCase);
    EXPECT_TRUE(driven.wrong.empty()) << driven.wrong;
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
