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
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/FindCommand.h"
#include "host/SimHost.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/ModuleFile.h"

namespace curvetally {
namespace {

using host::HostSettings;
using host::SimHost;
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

// Which of the module's allocations the host's process fails, in whatever
// form the module asks (a nothrow form gets null, a throwing one
// std::bad_alloc): the n-th (from 1) counted from the module's load or from
// the run's start, 0 none; kLast: the run's last one; kEach: each of the
// run's in turn, from the first to the last, each in a load of its own.
// `largest` also refuses every block of more bytes, as a fragmented 32-bit
// address space does.
struct Fail {
  enum When : std::uint8_t { never, atLoad, inRun };
  When when = never;
  std::int64_t at = 0;
  bool andLater = false;    // and every one after it, through the run
  std::size_t largest = 0;  // bytes; 0: no limit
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
  for (const char* name : {"LWM: Dynamic Monitor", "LWM: State Query 3", "Surface Functions", "LWM: Font List",
                           "Host Display Info", "File Request", "Info Messages 2", "Directory Info"}) {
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

std::string Info(const std::string& text) { return "info \"Total length of curves:\" \"" + text + "\""; }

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
  return Then(Then({kAcquire}, Binding()),
              {"begin 0 0 1 -> null", Info("not measured: the host refused the mesh edit"), "result 0"});
}

const Lines kNoMessages = {R"(lookup "Info Messages 2" 1 -> null)", "result 2"};
const Lines kNoProduct = {kAcquire, R"(lookup "Product Info" 0 -> null)", "result 0"};
const Lines kBadVersion = {"result 1"};

const char* const kBadList = "not measured: the host gave a curve with a bad point list";
const char* const kNoPoint = "not measured: the host gave no position for a point of a curve";
const char* const kNoMemory = "not measured: out of memory";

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
};

const std::vector<std::uint32_t> kNone = {};
const std::vector<std::uint32_t> kTwo = {0, 1};
const std::vector<std::uint32_t> kThree = {0, 1, 2};
const std::string kAll = "0 1 2 3";

// clang-format off
// The block sizes of the rows below are those of a 64-bit build.
static_assert(sizeof(void*) == 8, "the block limits are written for 64-bit pointers");

const Row kRows[] = {
    // The descriptor.
    {.rule = "the descriptor as the host reads it", .result = 0, .trace = kDescriptor},

    // The interface version: exactly 3, every bit of it; any other gives 1
    // with no host call at all.
    {.rule = "version 3", .host = {.version = 3}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    {.rule = "version 2", .host = {.version = 2}, .result = 1, .trace = kBadVersion},
    {.rule = "version 4", .host = {.version = 4}, .result = 1, .trace = kBadVersion},
    {.rule = "version 1", .host = {.version = 1}, .result = 1, .trace = kBadVersion},
    {.rule = "version 0", .host = {.version = 0}, .result = 1, .trace = kBadVersion},
    {.rule = "version -3", .host = {.version = -3}, .result = 1, .trace = kBadVersion},
    {.rule = "version 0x7", .host = {.version = 0x7}, .result = 1, .trace = kBadVersion},
    {.rule = "version 0xB", .host = {.version = 0xB}, .result = 1, .trace = kBadVersion},
    {.rule = "version 0x83", .host = {.version = 0x83}, .result = 1, .trace = kBadVersion},
    {.rule = "version 0x103", .host = {.version = 0x103}, .result = 1, .trace = kBadVersion},
    {.rule = "version 0x8003", .host = {.version = 0x8003}, .result = 1, .trace = kBadVersion},
    {.rule = "version 0x10003", .host = {.version = 0x10003}, .result = 1, .trace = kBadVersion},
    {.rule = "version 0x800003", .host = {.version = 0x800003}, .result = 1, .trace = kBadVersion},
    {.rule = "version 0x1000003", .host = {.version = 0x1000003}, .result = 1, .trace = kBadVersion},
    {.rule = "version 0x80000003", .host = {.version = INT32_MIN + 3}, .result = 1, .trace = kBadVersion},
    {.rule = "version 4 and no message service", .host = {.version = 4, .missingServices = {"Info Messages 2"}}, .result = 1, .trace = kBadVersion},

    // The message service: acquired first; without it 2, and nothing else asked.
    {.rule = "no message service", .host = {.missingServices = {"Info Messages 2"}}, .result = 2, .trace = kNoMessages},
    {.rule = "no message service and product word 0", .host = {.missingServices = {"Info Messages 2"}, .productWord = 0}, .result = 2, .trace = kNoMessages},

    // The product word: zero ends the binding after one lookup; any other
    // word, one bit of it in any byte, binds.
    {.rule = "product word 0", .host = {.productWord = 0}, .result = 0, .trace = kNoProduct},
    {.rule = "product word 0 and Directory Info missing", .host = {.missingServices = {"Directory Info"}, .productWord = 0}, .result = 0, .trace = kNoProduct},
    {.rule = "product word 0x80", .host = {.productWord = 0x80}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    {.rule = "product word 0x100", .host = {.productWord = 0x100}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    {.rule = "product word 0x8000", .host = {.productWord = 0x8000}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    {.rule = "product word 0x10000", .host = {.productWord = 0x10000}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    {.rule = "product word 0x800000", .host = {.productWord = 0x800000}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    {.rule = "product word 0x1000000", .host = {.productWord = 0x1000000}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    {.rule = "product word 0x80000000", .host = {.productWord = 0x80000000u}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    {.rule = "product word 0xFFFFFFFF", .host = {.productWord = 0xFFFFFFFFu}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},

    // The eight services: all asked for, in order, even after a missing
    // one; any one missing gives 0 with no edit and no message.
    {.rule = "no LWM Dynamic Monitor", .host = {.missingServices = {"LWM: Dynamic Monitor"}}, .result = 0, .trace = Unbound({"LWM: Dynamic Monitor"})},
    {.rule = "no LWM State Query 3", .host = {.missingServices = {"LWM: State Query 3"}}, .result = 0, .trace = Unbound({"LWM: State Query 3"})},
    {.rule = "no Surface Functions", .host = {.missingServices = {"Surface Functions"}}, .result = 0, .trace = Unbound({"Surface Functions"})},
    {.rule = "no LWM Font List", .host = {.missingServices = {"LWM: Font List"}}, .result = 0, .trace = Unbound({"LWM: Font List"})},
    {.rule = "no Host Display Info", .host = {.missingServices = {"Host Display Info"}}, .result = 0, .trace = Unbound({"Host Display Info"})},
    {.rule = "no File Request", .host = {.missingServices = {"File Request"}}, .result = 0, .trace = Unbound({"File Request"})},
    {.rule = "no Directory Info", .host = {.missingServices = {"Directory Info"}}, .result = 0, .trace = Unbound({"Directory Info"})},
    {.rule = "the first and the last service missing", .host = {.missingServices = {"LWM: Dynamic Monitor", "Directory Info"}}, .result = 0, .trace = Unbound({"LWM: Dynamic Monitor", "Directory Info"})},
    {.rule = "Info Messages 2 acquired but not borrowed", .host = {.missingBorrowed = {"Info Messages 2"}}, .result = 0, .trace = Unbound({"Info Messages 2"})},
    {.rule = "a service the command does not use missing", .host = {.missingServices = {"Scene Objects"}}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},

    // The mesh edit refused: the refusal is the message, nothing is scanned.
    {.rule = "the edit refused", .host = {.refuseEdit = true}, .result = 0, .trace = Refused()},
    {.rule = "the edit refused with nothing selected", .host = {.refuseEdit = true}, .scene = {.copies = 0}, .result = 0, .trace = Refused()},

    // The type code: exactly 'CURV', every bit of every letter.
    {.rule = "type CURV", .scene = {.type = kCurv}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    {.rule = "type DURV", .scene = {.type = 0x44555256u}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "type BURV", .scene = {.type = 0x42555256u}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "type CURV with the first letter's high bit", .scene = {.type = 0xC3555256u}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "type CVRV", .scene = {.type = 0x43565256u}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "type CURV with the second letter's high bit", .scene = {.type = 0x43D55256u}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "type CUSV", .scene = {.type = 0x43555356u}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "type CURV with the third letter's high bit", .scene = {.type = 0x4355D256u}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "type CURW", .scene = {.type = 0x43555257u}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "type CURV with the last letter's high bit", .scene = {.type = 0x435552D6u}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "type curv", .scene = {.type = 0x63757276u}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "type CURV byte-swapped", .scene = {.type = 0x56525543u}, .result = 0, .trace = Shows(1, "0.000000 m")},
    {.rule = "type FACE", .scene = {.type = 0x46414345u}, .result = 0, .trace = Shows(1, "0.000000 m")},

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

    // The largest block the process can give. The blocks a run asks for, by
    // the module's rule, in bytes on the 64-bit build this table runs on: a
    // curve's point IDs, 8 an ID, twice (the scan's copy and its queue slot);
    // the queue's slot array, 40 a record and 8 for the array's count, which
    // doubles from 15 slots at the append that would fill its last free slot
    // (to 30 at the 15th curve, ..., 960 at the 480th); the batch of 256
    // segments, 13 columns of 256 doubles rounded up to 64, 26,688; the
    // position cache, 24 a point, which grows for a longer curve to twice
    // its size, or to the curve's count when that is more. Any of them
    // refused: no total, and no point asked for after it.
    // ... the cache: 2,000 points take 48,000 bytes; 2,001 then take 4,000
    // positions, 96,000 (exactly 2,001 would be 48,024; three times, 144,000).
    {.rule = "a 2,000 then a 2,001-point curve, largest block 47,999", .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fail = {.when = Fail::inRun, .largest = 47999}, .result = 0, .trace = Shows(2, kNoMemory), .next = "3999.000000 m"},
    {.rule = "a 2,000 then a 2,001-point curve, largest block 48,000", .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fail = {.when = Fail::inRun, .largest = 48000}, .result = 0, .trace = Shows(2, kNoMemory), .fetched = Counting(2000), .next = "3999.000000 m"},
    {.rule = "a 2,000 then a 2,001-point curve, largest block 60,000", .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fail = {.when = Fail::inRun, .largest = 60000}, .result = 0, .trace = Shows(2, kNoMemory), .fetched = Counting(2000), .next = "3999.000000 m"},
    {.rule = "a 2,000 then a 2,001-point curve, largest block 95,999", .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fail = {.when = Fail::inRun, .largest = 95999}, .result = 0, .trace = Shows(2, kNoMemory), .fetched = Counting(2000), .next = "3999.000000 m"},
    {.rule = "a 2,000 then a 2,001-point curve, largest block 96,000", .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fail = {.when = Fail::inRun, .largest = 96000}, .result = 0, .trace = Shows(2, "3999.000000 m"), .fetched = Counting(2000) + " " + Counting(2001)},
    {.rule = "a 2,000 then a 2,001-point curve, largest block 100,000", .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fail = {.when = Fail::inRun, .largest = 100000}, .result = 0, .trace = Shows(2, "3999.000000 m"), .fetched = Counting(2000) + " " + Counting(2001)},
    // ... the batch, asked for before any curve, also with nothing selected.
    {.rule = "nothing selected, largest block 26,687", .scene = {.copies = 0}, .fail = {.when = Fail::inRun, .largest = 26687}, .result = 0, .trace = Shows(0, kNoMemory), .next = "0.000000 m"},
    {.rule = "nothing selected, largest block 26,688", .scene = {.copies = 0}, .fail = {.when = Fail::inRun, .largest = 26688}, .result = 0, .trace = Shows(0, "0.000000 m")},
    {.rule = "4 points, largest block 26,687", .fail = {.when = Fail::inRun, .largest = 26687}, .result = 0, .trace = Shows(1, kNoMemory), .next = "3.000000 m"},
    {.rule = "4 points, largest block 26,688", .fail = {.when = Fail::inRun, .largest = 26688}, .result = 0, .trace = Shows(1, "3.000000 m"), .fetched = kAll},
    // ... the point IDs: 4,000 of them take 32,000 bytes, refused in the scan
    // below that; at it the first curve is measured and the second's cache,
    // 96,000 bytes, is refused.
    {.rule = "4 then 4,000 points, largest block 31,999", .scene = {.copies = 2, .others = Upto(4000)}, .fail = {.when = Fail::inRun, .largest = 31999}, .result = 0, .trace = Shows(2, kNoMemory), .next = "4002.000000 m"},
    {.rule = "4 then 4,000 points, largest block 32,000", .scene = {.copies = 2, .others = Upto(4000)}, .fail = {.when = Fail::inRun, .largest = 32000}, .result = 0, .trace = Shows(2, kNoMemory), .fetched = kAll, .next = "4002.000000 m"},
    // ... the slot array: 960 slots take 38,408 bytes, grown at the 480th
    // curve and not before.
    {.rule = "480 curves, largest block 38,407", .scene = {.copies = 480, .points = kTwo}, .fail = {.when = Fail::inRun, .largest = 38407}, .result = 0, .trace = Shows(480, kNoMemory), .next = "480.000000 m"},
    {.rule = "480 curves, largest block 38,408", .scene = {.copies = 480, .points = kTwo}, .fail = {.when = Fail::inRun, .largest = 38408}, .result = 0, .trace = Shows(480, "480.000000 m"), .fetched = Times("0 1", 480)},
    {.rule = "479 curves, largest block 38,407", .scene = {.copies = 479, .points = kTwo}, .fail = {.when = Fail::inRun, .largest = 38407}, .result = 0, .trace = Shows(479, "479.000000 m"), .fetched = Times("0 1", 479)},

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
    {.rule = "a refused cache, then a missing point", .host = {.missingPoints = {2000}}, .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fail = {.when = Fail::inRun, .largest = 60000}, .result = 0, .trace = Shows(2, kNoMemory), .fetched = Counting(2000), .next = kNoPoint},
    {.rule = "a missing point, then a refused cache", .host = {.missingPoints = {1999}}, .scene = {.copies = 2, .points = Upto(2000), .others = Upto(2001)}, .fail = {.when = Fail::inRun, .largest = 60000}, .result = 0, .trace = Shows(2, kNoPoint), .fetched = Counting(2000), .next = kNoPoint},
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

Lines DescriptorLines(const ModuleDescriptor& d) {
  Lines lines = {"synchronisation code " + host::HexCode(d.syncCode),
                 "format version " + std::to_string(d.formatVersion), "platform code " + host::HexCode(d.platformCode)};
  void* const start = d.startup();
  lines.push_back("start hook -> " + std::to_string(reinterpret_cast<std::uintptr_t>(start)));
  d.shutdown(start);
  lines.push_back("end hook returned");
  int servers = 0;
  for (; servers < 16 && !AllZero(d.servers[servers]); ++servers) {
    const ServerRecord& r = d.servers[servers];
    lines.push_back("server " + std::to_string(servers + 1) + ": " + host::DescribeServer(r) +
                    (r.activate != nullptr ? ", an activation" : ", no activation") +
                    (r.tagInfo != nullptr ? ", a tag" : ", no tag"));
  }
  lines.push_back("an all-zero record after " + std::to_string(servers) + (servers == 1 ? " server" : " servers"));
  return lines;
}

std::string Joined(const std::vector<std::uint32_t>& indexes) {
  std::ostringstream text;
  for (std::size_t i = 0; i < indexes.size(); ++i)
    text << (i != 0 ? " " : "") << (indexes[i] == SimHost::kUnknownPoint ? "?" : std::to_string(indexes[i]));
  return text.str();
}

// The row's trace with its point lookups counted from its fetched points.
Lines ExpectedTrace(const Row& row) {
  std::vector<std::size_t> fetched(1, 0);  // by run
  std::istringstream points(row.fetched);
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

// One activation on a host of the row's setup.
struct Seen {
  std::int32_t result = -1;
  Lines trace;
  std::string fetched;
  std::string next;
  std::string violation;
  std::string escaped;  // what left the activation as an exception
  std::int64_t held = 0;
  std::int64_t allocations = 0;  // the module's allocations, from the arming to the run's end
};

// The host hands the row's odd record over as the row says.
void HandOverTheOdd(SimHost& host, const Row& row) {
  host.polygonHook = [&row](std::size_t index, PolygonInfo& info, std::vector<PointId>&) {
    if (index == static_cast<std::size_t>(row.scene.odd)) HandOver(row.scene, info);
  };
}

Seen RunOnce(const Row& row, ActivateFunction activate, std::int64_t liveBefore) {
  SimHost host(SceneOf(row.scene), row.host);
  HandOverTheOdd(host, row);
  Seen seen;
  // Every activation of the row; what leaves one as an exception is kept.
  const auto activateOnce = [&] {
    std::string escaped;
    const std::int32_t result = testing::ActivateCatching(host, activate, escaped);
    seen.escaped += escaped;
    return result;
  };
  seen.result = activateOnce();
  seen.allocations = testing::ModuleAllocations();
  testing::DisarmAllocationFailure();
  seen.held = testing::LiveModuleBlocks() - liveBefore;
  seen.fetched = Joined(host.PointsFetched());
  if (row.twice) {
    const std::size_t first = host.PointsFetched().size();
    activateOnce();
    const std::vector<std::uint32_t>& all = host.PointsFetched();
    seen.fetched += " | " + Joined({all.begin() + static_cast<std::ptrdiff_t>(first), all.end()});
  }
  for (const host::HostCall& call : host.Log().calls) seen.trace.push_back(host::TraceLine(call));
  if (row.next != nullptr) {
    host.ClearMessages();
    activateOnce();
    seen.next = host.Messages().empty() ? "(no message)" : host.Messages().back().second;
  }
  seen.violation = host.Violation();
  return seen;
}

// How many allocations the module makes in the row's run, in a load of its own.
std::int64_t AllocationsOfARun(const Row& row) {
  testing::LoadedCommand loaded = testing::LoadCommand(CURVETALLY_MODULE_FILE);
  if (loaded.activate == nullptr) return 0;
  testing::ArmAllocationFailure({});
  SimHost host(SceneOf(row.scene), row.host);
  HandOverTheOdd(host, row);
  std::string escaped;
  testing::ActivateCatching(host, loaded.activate, escaped);
  EXPECT_EQ(escaped, "") << "an exception left ActivateCommand";
  const std::int64_t made = testing::ModuleAllocations();
  testing::DisarmAllocationFailure();
  host::UnloadModule(loaded.module);
  return made;
}

// One load, run and unload as the row says, with `failure` armed at load or
// for the run. Answers whether the failure was injected: the module made at
// least failure.failAt allocations. A sweep's run past the last allocation
// injects none and is held only to what every run keeps (no exception, no
// violation, nothing left after unload), not to the row's failed outcome.
bool Check(const Row& row, testing::AllocationFailure failure, bool sweeping = false) {
  const std::int64_t liveBefore = testing::LiveModuleBlocks();
  if (row.fail.when == Fail::atLoad) testing::ArmAllocationFailure(failure);
  testing::LoadedCommand loaded = testing::LoadCommand(CURVETALLY_MODULE_FILE);
  if (loaded.activate == nullptr) {
    ADD_FAILURE() << loaded.error;
    return false;
  }
  bool injected = true;
  Seen seen;
  if (row.trace == kDescriptor) {
    EXPECT_EQ(DescriptorLines(*loaded.module.descriptor), row.trace);
  } else {
    if (row.fail.when == Fail::inRun) testing::ArmAllocationFailure(failure);
    seen = RunOnce(row, loaded.activate, liveBefore);
    injected = seen.allocations >= failure.failAt;
    EXPECT_EQ(seen.escaped, "") << "an exception left ActivateCommand";
    EXPECT_EQ(seen.violation, "");
  }
  if (row.trace != kDescriptor && (injected || !sweeping)) {
    EXPECT_EQ(seen.result, row.result);
    EXPECT_EQ(seen.trace, ExpectedTrace(row));
    EXPECT_EQ(seen.fetched, row.fetched) << "the points asked for";
    if (row.next != nullptr) {
      EXPECT_EQ(seen.next, row.next) << "the next run's message";
    }
    if (row.held != kUnchecked) {
      EXPECT_EQ(seen.held, row.held) << "blocks held after the run";
    }
  }
  host::UnloadModule(loaded.module);
  EXPECT_FALSE(host::ModuleResident(CURVETALLY_MODULE_FILE)) << "the module stayed loaded";
  EXPECT_EQ(testing::LiveModuleBlocks() - liveBefore, 0) << "blocks left after unload";
  return injected;
}

class Contract : public ::testing::TestWithParam<Row> {};

TEST_P(Contract, Holds) {
  const Row& row = GetParam();
  if (row.fail.at >= 0) {
    Check(row, {row.fail.at, row.fail.andLater, row.fail.largest});
  } else if (row.fail.at == kLast) {
    const std::int64_t last = AllocationsOfARun(row);
    ASSERT_GT(last, 0) << "the run allocates nothing";
    Check(row, {last, row.fail.andLater, row.fail.largest});
  } else {
    const std::int64_t injected = testing::FailEachAllocationInTurn([&](std::int64_t n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " failed");
      return Check(row, {n, row.fail.andLater, row.fail.largest}, true) && !HasFailure();
    });
    EXPECT_GT(injected, 0) << "the run allocates nothing";
  }
}

std::string RuleName(const ::testing::TestParamInfo<Row>& info) { return testing::TestNameOf(info.param.rule); }

INSTANTIATE_TEST_SUITE_P(Rows, Contract, ::testing::ValuesIn(kRows), RuleName);

}  // namespace
}  // namespace curvetally
