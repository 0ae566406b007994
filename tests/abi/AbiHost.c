/* curvetally-abi-host MODULE: a host for the tests, in C, that shares
 * nothing with the module (its records are in HostRecords.h). It loads the
 * module file as the modeler does, from any path (on Windows taken from the
 * command line in UTF-16), calls the start hook, runs a few activations,
 * checking each result code, every host call it can see and the total's
 * text, calls the end hook and unloads. Each activation is made under a
 * floating-point state the caller chose, which it must find again
 * afterwards. On 32-bit x86 it also checks, around each call into the
 * module, the registers a caller keeps (ebx, esi, edi, ebp), the stack
 * pointer and the direction flag; on 32-bit Windows, whose callers keep the
 * stack only 4-byte aligned, it does all of that four times, every call into
 * the module made with the stack 0, 4, 8 and 12 bytes off 16. It is built
 * with flags of its own, not the module's (CMakeLists.txt). Exit status 0
 * when every check held, 1 when one failed, 2 when the module could not be
 * loaded. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "HostRecords.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

static int failures = 0;

static void Fail(const char* what, const char* detail) {
  printf("FAILED: %s%s%s\n", what, detail[0] != '\0' ? ": " : "", detail);
  ++failures;
}

static void ExpectInt(const char* what, long long seen, long long wanted) {
  if (seen == wanted) return;
  char detail[96];
  snprintf(detail, sizeof detail, "%lld, not %lld", seen, wanted);
  Fail(what, detail);
}

/* ---- Calls into the module ---- */

#if defined(__i386__)
/* Every call into the module goes through a thunk, HostCallChecked, that
 * loads a known value into each register the caller keeps, clears the
 * direction flag, calls the entry with four 32-bit arguments (an entry reads
 * those it takes), the stack pointer at the call site the record's
 * misalignment below a multiple of 16, and stores what the entry left: those
 * registers, how far the stack pointer moved, the flags. A module built to
 * treat one of them as its own (-fcall-used-esi), whose entries remove their
 * own arguments, or that takes the stack to be 16-byte aligned where the
 * caller promises 4 bytes would break the real host; built with the
 * module's flags, this host would not see it. */
typedef struct HostCall {
  const void* entry;
  uint32_t words[4];
  uint32_t result;       /* eax */
  uint32_t left[4];      /* ebx, esi, edi, ebp as the entry left them */
  int32_t moved;         /* the stack pointer after the call less before it */
  uint32_t flags;        /* eflags as the entry left them */
  uint32_t misalignment; /* 0, 4, 8 or 12 */
} HostCall;
_Static_assert(offsetof(HostCall, words) == 4 && offsetof(HostCall, result) == 20 && offsetof(HostCall, left) == 24 &&
                   offsetof(HostCall, moved) == 40 && offsetof(HostCall, flags) == 44 &&
                   offsetof(HostCall, misalignment) == 48,
               "the offsets the thunk uses");

void HostCallChecked(HostCall* call);
void HostStackLost(void);

#define HOST_TEXT(x) #x
#define HOST_VALUE(x) HOST_TEXT(x)
#define HOST_SET_EBX 0x5E1EB801
#define HOST_SET_ESI 0x5E1E5102
#define HOST_SET_EDI 0x5E1ED103
#define HOST_SET_EBP 0x5E1EB804
#define HOST_DIRECTION_FLAG 0x400u
#if defined(_WIN32)
#define HOST_SYMBOL(name) "_" #name
#else
#define HOST_SYMBOL(name) #name
#endif

/* With every kept register under test, the thunk finds its frame again by
 * the stack pointer alone: above the four words at the call site, E, it
 * keeps the record, E itself and its frame pointer. Where the stack pointer
 * came back elsewhere, E is the first place from 64 bytes below it to 64
 * above whose word at +20 names it; failing that the run ends in
 * HostStackLost. */
__asm__(".text\n"
        ".globl " HOST_SYMBOL(HostCallChecked) "\n" HOST_SYMBOL(HostCallChecked) ":\n"
        "  pushl %ebp\n"
        "  movl %esp, %ebp\n"
        "  pushl %ebx\n"
        "  pushl %esi\n"
        "  pushl %edi\n"
        "  movl 8(%ebp), %ecx\n" /* the record */
        "  leal -32(%esp), %eax\n"
        "  andl $-16, %eax\n"
        "  subl 48(%ecx), %eax\n" /* E */
        "  movl %ecx, 16(%eax)\n"
        "  movl %eax, 20(%eax)\n"
        "  movl %ebp, 24(%eax)\n"
        "  movl 4(%ecx), %edx\n"
        "  movl %edx, 0(%eax)\n"
        "  movl 8(%ecx), %edx\n"
        "  movl %edx, 4(%eax)\n"
        "  movl 12(%ecx), %edx\n"
        "  movl %edx, 8(%eax)\n"
        "  movl 16(%ecx), %edx\n"
        "  movl %edx, 12(%eax)\n" /* the four words at E */
        "  movl %eax, %esp\n"
        "  movl (%ecx), %eax\n"
        "  movl $" HOST_VALUE(HOST_SET_EBX) ", %ebx\n"
        "  movl $" HOST_VALUE(HOST_SET_ESI) ", %esi\n"
        "  movl $" HOST_VALUE(HOST_SET_EDI) ", %edi\n"
        "  movl $" HOST_VALUE(HOST_SET_EBP) ", %ebp\n"
        "  cld\n"
        "  call *%eax\n"
        "  pushfl\n" /* the flags and the result, before the direction is cleared again */
        "  pushl %eax\n"
        "  cld\n"
        "  leal 8(%esp), %ecx\n" /* E where the entry left the stack pointer */
        "  cmpl 20(%ecx), %ecx\n"
        "  je 2f\n"
        "  leal 64(%ecx), %eax\n"
        "  subl $64, %ecx\n"
        "1:\n"
        "  cmpl 20(%ecx), %ecx\n"
        "  je 2f\n"
        "  addl $4, %ecx\n"
        "  cmpl %eax, %ecx\n"
        "  jbe 1b\n"
        "  andl $-16, %esp\n"
        "  call " HOST_SYMBOL(HostStackLost) "\n"
        "2:\n"
        "  movl 16(%ecx), %eax\n" /* E found: the record */
        "  movl %ebx, 24(%eax)\n"
        "  movl %esi, 28(%eax)\n"
        "  movl %edi, 32(%eax)\n"
        "  movl %ebp, 36(%eax)\n"
        "  leal 8(%esp), %edx\n"
        "  subl %ecx, %edx\n"
        "  movl %edx, 40(%eax)\n"
        "  popl 20(%eax)\n"
        "  popl 44(%eax)\n"
        "  movl 24(%ecx), %ebp\n" /* this frame again, and the caller's registers */
        "  leal -12(%ebp), %esp\n"
        "  popl %edi\n"
        "  popl %esi\n"
        "  popl %ebx\n"
        "  popl %ebp\n"
        "  ret\n");

static const char* calling = "?"; /* the innermost call into the module */
static uint32_t misalignment = 0; /* of every call into the module in this pass */

void HostStackLost(void) {
  printf("FAILED: %s: the stack pointer moved by more than 64 bytes across the call\n", calling);
  fflush(stdout);
  _Exit(1);
}

static uint32_t Word(const void* p) { return (uint32_t)(uintptr_t)p; }

static uint32_t CallModule(const char* what, const void* entry, const uint32_t* words, int count) {
  static const char* const kNames[4] = {"ebx", "esi", "edi", "ebp"};
  static const uint32_t kSet[4] = {HOST_SET_EBX, HOST_SET_ESI, HOST_SET_EDI, HOST_SET_EBP};
  HostCall call = {entry, {0, 0, 0, 0}, 0, {0, 0, 0, 0}, 0, 0, misalignment};
  for (int i = 0; i < count; ++i) call.words[i] = words[i];
  const char* const outer = calling;
  calling = what;
  HostCallChecked(&call);
  calling = outer;
  char detail[96];
  for (int i = 0; i < 4; ++i) {
    if (call.left[i] == kSet[i]) continue;
    snprintf(detail, sizeof detail, "%s came back as 0x%08x, not 0x%08x", kNames[i], (unsigned)call.left[i],
             (unsigned)kSet[i]);
    Fail(what, detail);
  }
  if (call.moved != 0) {
    snprintf(detail, sizeof detail, "the stack pointer moved by %d bytes across the call", (int)call.moved);
    Fail(what, detail);
  }
  if ((call.flags & HOST_DIRECTION_FLAG) != 0) Fail(what, "the direction flag was left set");
  return call.result;
}
#endif

static int32_t Activate(HostActivate activate, int32_t version, HostGlobal lookup, void* local) {
#if defined(__i386__)
  const uint32_t words[4] = {(uint32_t)version, Word((const void*)lookup), Word(local), 0};
  return (int32_t)CallModule("ActivateCommand", (const void*)activate, words, 4);
#else
  return activate(version, lookup, local, NULL);
#endif
}

static int32_t Collect(HostScanCallback callback, void* data, const HostPolygonInfo* polygon) {
#if defined(__i386__)
  const uint32_t words[2] = {Word(data), Word(polygon)};
  return (int32_t)CallModule("the scan callback", (const void*)callback, words, 2);
#else
  return callback(data, polygon);
#endif
}

static void* Startup(const HostModuleDescriptor* d) {
#if defined(__i386__)
  return (void*)(uintptr_t)CallModule("the start hook", (const void*)d->startup, NULL, 0);
#else
  return d->startup();
#endif
}

static void Shutdown(const HostModuleDescriptor* d, void* value) {
#if defined(__i386__)
  const uint32_t words[1] = {Word(value)};
  CallModule("the end hook", (const void*)d->shutdown, words, 1);
#else
  d->shutdown(value);
#endif
}

/* ---- The caller's floating-point state ---- */

#if defined(__i386__) || defined(__x86_64__)
#define HOST_FLOAT_STATE 1
/* The SSE unit's control and status register: bits 0-5 the exception flags,
 * which the module's arithmetic may raise, then the control: 6
 * denormals-are-zero, 7-12 the exception masks, 13-14 the rounding (0 to
 * nearest, 1 down, 2 up, 3 toward zero), 15 flush-to-zero. The x87 unit's
 * control word: bits 8-9 the precision (0 single, 2 double, 3 extended),
 * 10-11 the rounding, coded as the SSE unit's. */
#define kMxcsrFlags 0x003Fu
#define kMxcsrDenormalsAreZero 0x0040u
#define kMxcsrRounding 0x6000u
#define kMxcsrDown 0x2000u
#define kMxcsrUp 0x4000u
#define kMxcsrTowardZero 0x6000u
#define kMxcsrFlushToZero 0x8000u
#define kX87Precision 0x0300u
#define kX87Single 0x0000u
#define kX87Double 0x0200u
#define kX87Rounding 0x0C00u
#define kX87TowardZero 0x0C00u

static uint32_t ReadMxcsr(void) {
  uint32_t value;
  __asm__ __volatile__("stmxcsr %0" : "=m"(value) : : "memory");
  return value;
}

static void SetMxcsr(uint32_t value) { __asm__ __volatile__("ldmxcsr %0" : : "m"(value) : "memory"); }

static uint16_t ReadX87(void) {
  uint16_t value;
  __asm__ __volatile__("fnstcw %0" : "=m"(value) : : "memory");
  return value;
}

static void SetX87(uint16_t value) { __asm__ __volatile__("fldcw %0" : : "m"(value) : "memory"); }
#endif

/* The state a run sets before the activation: of each unit's word, the bits
 * of the mask replaced by those of the value. All zero: the host's own. */
typedef struct FloatSetting {
  uint32_t mxcsrMask;
  uint32_t mxcsrValue;
  uint16_t x87Mask;
  uint16_t x87Value;
} FloatSetting;

/* The caller's words as set before the call. */
typedef struct FloatWords {
  uint32_t mxcsr;
  uint16_t x87;
} FloatWords;

/* Sets the run's state; returns the host's own, to be set again after. */
static FloatWords EnterFloatSetting(const FloatSetting* setting, FloatWords* set) {
  FloatWords host = {0, 0};
#if defined(HOST_FLOAT_STATE)
  host.mxcsr = ReadMxcsr();
  host.x87 = ReadX87();
  set->mxcsr = (host.mxcsr & ~setting->mxcsrMask) | setting->mxcsrValue;
  set->x87 = (uint16_t)((host.x87 & ~setting->x87Mask) | setting->x87Value);
  SetX87(set->x87);
  SetMxcsr(set->mxcsr);
#else
  (void)setting;
  *set = host;
#endif
  return host;
}

/* The words the module left, then the host's own again. */
static FloatWords LeaveFloatSetting(FloatWords host) {
  FloatWords left = {0, 0};
#if defined(HOST_FLOAT_STATE)
  left.mxcsr = ReadMxcsr();
  left.x87 = ReadX87();
  SetMxcsr(host.mxcsr);
  SetX87(host.x87);
#else
  (void)host;
#endif
  return left;
}

/* The caller's control bits as it set them; the exception flags are the
 * module's to raise. */
static void ExpectFloatWords(const char* name, FloatWords set, FloatWords left) {
  char detail[96];
#if defined(HOST_FLOAT_STATE)
  if ((left.mxcsr & ~kMxcsrFlags) != (set.mxcsr & ~kMxcsrFlags)) {
    snprintf(detail, sizeof detail, "MXCSR's control came back as 0x%04x, not 0x%04x",
             (unsigned)(left.mxcsr & ~kMxcsrFlags), (unsigned)(set.mxcsr & ~kMxcsrFlags));
    Fail(name, detail);
  }
  if (left.x87 != set.x87) {
    snprintf(detail, sizeof detail, "the x87 control word came back as 0x%04x, not 0x%04x", (unsigned)left.x87,
             (unsigned)set.x87);
    Fail(name, detail);
  }
#else
  (void)name;
  (void)set;
  (void)left;
  (void)detail;
#endif
}

/* ---- The scene ---- */

typedef struct Curve {
  int points;
  uint32_t flags;
  uint32_t typeCode;
} Curve;

enum { kMaxPoints = 8, kMaxCurves = 4 };

/* The host's points: the first five are a run's scene, which every curve of
 * the run lists. */
static HostPointInfo points[kMaxPoints];
static HostPointId pointIds[kMaxPoints];
typedef const double Scene[5][3];
/* The five-point example curve. */
static Scene kFivePoints = {{0, 0, 0}, {1, 2, 0.5}, {3, 1, -1}, {4, 4, 2}, {6, 0, 1}};
#if defined(HOST_FLOAT_STATE)
/* The five-point curve at 2^40 times its size: every operation of the
 * measurement scales exactly, so its total is 2^40 times the five-point
 * curve's, 0x1.ca0a0ca085892p+3 (tests/corpus/manifest.txt), which is
 * 15738108970028.28515625 exactly; and a double that large shows its last
 * bits in the six decimals, as another rounding would change them. */
#define kLarge 0x1p40
static Scene kLargeFivePoints = {{0, 0, 0},
                                 {1 * kLarge, 2 * kLarge, 0.5 * kLarge},
                                 {3 * kLarge, 1 * kLarge, -1 * kLarge},
                                 {4 * kLarge, 4 * kLarge, 2 * kLarge},
                                 {6 * kLarge, 0, 1 * kLarge}};
#define kLargeTotal "15738108970028.285156 m"
/* Every difference finite and every square beyond the range: the curve runs
 * through each point, 1e308 * sqrt(3) from the next, so its length is more
 * than four times that, beyond the largest double (about 1.8e308). */
static Scene kBeyondRange = {{0, 0, 0}, {1e308, 1e308, 1e308}, {0, 0, 0}, {1e308, 1e308, 1e308}, {0, 0, 0}};
#endif

/* One run's host: what it lacks and offers, and what it saw. */
typedef struct Run {
  const char* name;
  int32_t version;
  const char* missing; /* a service the host lacks, or NULL */
  Curve curves[kMaxCurves];
  int curveCount;
  /* what the module must do */
  int32_t result;
  int lookupsAllowed;  /* 0: lookup must not be called */
  int editWanted;      /* a begin and a done */
  const char* message; /* the second text, or NULL for no message */
} Run;

typedef struct Seen {
  int lookups;
  int begins;
  int dones;
  int scans;
  int messages;
  int openEdit;
  char message[400];
} Seen;

static const Run* run;
static Seen seen;
static int editState;
static int someService;
static HostMessageFuncs messageFuncs;
static HostMeshEditOps meshEdit;

static int IsRequired(const char* name) {
  static const char* const kRequired[] = {"LWM: Dynamic Monitor", "LWM: State Query 3", "Surface Functions",
                                          "LWM: Font List",       "Host Display Info",  "File Request",
                                          "Info Messages 2",      "Directory Info"};
  for (size_t i = 0; i < sizeof kRequired / sizeof kRequired[0]; ++i) {
    if (strcmp(name, kRequired[i]) == 0) return 1;
  }
  return 0;
}

static void* HOST_ENTRY Lookup(const char* name, int useFlag) {
  ++seen.lookups;
  if (!run->lookupsAllowed) Fail(run->name, "the module asked for a service");
  if (name == NULL) {
    Fail(run->name, "a lookup with no name");
    return NULL;
  }
  if (run->missing != NULL && strcmp(name, run->missing) == 0) return NULL;
  if (strcmp(name, "Product Info") == 0) return (void*)(uintptr_t)1;
  if (strcmp(name, "Info Messages 2") == 0 && useFlag == 1) return &messageFuncs;
  return IsRequired(name) ? &someService : NULL;
}

static void HOST_ENTRY Info(const char* first, const char* second) {
  ++seen.messages;
  if (!seen.openEdit) Fail(run->name, "a message with no edit open");
  if (first == NULL || strcmp(first, "Total length of curves:") != 0) Fail(run->name, "the message's first text");
  snprintf(seen.message, sizeof seen.message, "%s", second != NULL ? second : "(null)");
}

static void CheckState(void* state, const char* entry) {
  if (state != &editState) Fail(run->name, entry);
  if (!seen.openEdit) Fail(run->name, "an edit entry with no edit open");
}

static void HOST_ENTRY Done(void* state, int errorCode, int selectionFlags) {
  CheckState(state, "done was not handed the edit's state");
  ++seen.dones;
  ExpectInt("done's error code", errorCode, 0);
  ExpectInt("done's selection flags", selectionFlags, 0);
  seen.openEdit = 0;
}

static int HOST_ENTRY Scan(void* state, HostScanCallback callback, void* data, int layers) {
  CheckState(state, "the scan was not handed the edit's state");
  ++seen.scans;
  ExpectInt("the scan's layers", layers, 3);
  for (int c = 0; c < run->curveCount; ++c) {
    /* A fresh record a polygon, overwritten after the call: the module
     * reads it only while it is handed over. */
    HostPolygonInfo polygon;
    memset(&polygon, 0x5A, sizeof polygon);
    polygon.polygonId = &run->curves[c];
    polygon.flags = run->curves[c].flags;
    polygon.pointCount = run->curves[c].points;
    polygon.points = pointIds;
    polygon.surfaceName = "Default";
    polygon.typeCode = run->curves[c].typeCode;
    ExpectInt("the scan callback's answer", Collect(callback, data, &polygon), 0);
    memset(&polygon, 0xA5, sizeof polygon);
  }
  return 0;
}

static const HostPointInfo* HOST_ENTRY PointInfo(void* state, HostPointId id) {
  CheckState(state, "point info was not handed the edit's state");
  for (int i = 0; i < kMaxPoints; ++i) {
    if (id == pointIds[i]) return &points[i];
  }
  Fail(run->name, "point info for a point the host never gave");
  return NULL;
}

static HostMeshEditOps* HOST_ENTRY Begin(int pointBuffer, int polygonBuffer, int selectionMode) {
  ++seen.begins;
  if (seen.openEdit) Fail(run->name, "a second begin");
  ExpectInt("begin's point buffer", pointBuffer, 0);
  ExpectInt("begin's polygon buffer", polygonBuffer, 0);
  ExpectInt("begin's selection mode", selectionMode, 1);
  seen.openEdit = 1;
  return &meshEdit;
}

/* An entry the module must never call: a moved field would reach it. */
static void HOST_ENTRY NotAnEntry(void) {
  Fail(run != NULL ? run->name : "?", "the module called a field it must not");
}

static HostCommandLocal commandLocal;

static void PlaceScene(Scene* scene) {
  for (int i = 0; i < kMaxPoints; ++i) {
    for (int k = 0; k < 3; ++k) points[i].position[k] = i < 5 ? (*scene)[i][k] : 1e300;
  }
}

static void SetUp(void) {
  const void* const trap = (const void*)NotAnEntry;
  for (int i = 0; i < kMaxPoints; ++i) {
    pointIds[i] = &points[i];
    for (int k = 0; k < 4; ++k) points[i].notRead[k] = trap;
  }
  messageFuncs.info = Info;
  meshEdit.state = &editState;
  meshEdit.notRead4 = meshEdit.notRead12 = meshEdit.notRead16 = meshEdit.notRead20 = trap;
  meshEdit.done = Done;
  meshEdit.polygonScan = Scan;
  meshEdit.pointInfo = PointInfo;
  for (int k = 0; k < 4; ++k) commandLocal.notRead[k] = trap;
  commandLocal.beginMeshEdit = Begin;
}

static const char* passName = ""; /* how this pass calls the module */

static void Check(HostActivate activate, const Run* r, Scene* scene, const FloatSetting* setting) {
  run = r;
  memset(&seen, 0, sizeof seen);
  PlaceScene(scene);
  const int before = failures;
  FloatWords set;
  const FloatWords host = EnterFloatSetting(setting, &set);
  const int32_t result = Activate(activate, r->version, Lookup, &commandLocal);
  ExpectFloatWords(r->name, set, LeaveFloatSetting(host));
  ExpectInt(r->name, result, r->result);
  if (!r->lookupsAllowed) ExpectInt("lookups", seen.lookups, 0);
  ExpectInt("begins", seen.begins, r->editWanted);
  ExpectInt("dones", seen.dones, r->editWanted);
  ExpectInt("scans", seen.scans, r->editWanted);
  ExpectInt("messages", seen.messages, r->message != NULL);
  if (r->message != NULL && strcmp(seen.message, r->message) != 0) Fail(r->name, seen.message);
  printf("%s: %s%s\n", failures == before ? "ok" : "failed", r->name, passName);
}

#define kCurvCode 0x43555256u /* 'CURV' */
#define kFaceCode 0x46414345u /* 'FACE' */

static const Run kRuns[] = {
    {"the five-point curve", 3, NULL, {{5, 1, kCurvCode}}, 1, 0, 1, 1, "14.313727 m"},
    {"the five-point curve with flags 12", 3, NULL, {{5, 0xD, kCurvCode}}, 1, 0, 1, 1, "7.295352 m"},
    {"the curve among an unselected curve and a face",
     3,
     NULL,
     {{5, 0, kCurvCode}, {5, 1, kFaceCode}, {5, 1, kCurvCode}},
     3,
     0,
     1,
     1,
     "14.313727 m"},
    {"nothing selected", 3, NULL, {{0, 0, 0}}, 0, 0, 1, 1, "0.000000 m"},
    {"version 2", 2, NULL, {{5, 1, kCurvCode}}, 1, 1, 0, 0, NULL},
    {"version 4", 4, NULL, {{5, 1, kCurvCode}}, 1, 1, 0, 0, NULL},
    {"no message service", 3, "Info Messages 2", {{5, 1, kCurvCode}}, 1, 2, 1, 0, NULL},
    {"no Directory Info: the binding fails", 3, "Directory Info", {{5, 1, kCurvCode}}, 1, 0, 1, 0, NULL},
    {"the five-point curve again", 3, NULL, {{5, 1, kCurvCode}}, 1, 0, 1, 1, "14.313727 m"},
};

/* The activation under a state the caller left: the command measures and
 * formats under its own, and gives the caller back its words. */
typedef struct FloatRun {
  const char* name;
  FloatSetting setting;
  Scene* scene;
  const char* message;
} FloatRun;

#if defined(HOST_FLOAT_STATE)
static const FloatRun kFloatRuns[] = {
    {"the large five-point curve, the host's own state", {0, 0, 0, 0}, &kLargeFivePoints, kLargeTotal},
    {"the large five-point curve, SSE rounding toward zero",
     {kMxcsrRounding, kMxcsrTowardZero, 0, 0},
     &kLargeFivePoints,
     kLargeTotal},
    {"the large five-point curve, SSE rounding up", {kMxcsrRounding, kMxcsrUp, 0, 0}, &kLargeFivePoints, kLargeTotal},
    {"the large five-point curve, SSE rounding down",
     {kMxcsrRounding, kMxcsrDown, 0, 0},
     &kLargeFivePoints,
     kLargeTotal},
    {"the large five-point curve, SSE flush-to-zero",
     {kMxcsrFlushToZero, kMxcsrFlushToZero, 0, 0},
     &kLargeFivePoints,
     kLargeTotal},
    {"the large five-point curve, SSE denormals-are-zero",
     {kMxcsrDenormalsAreZero, kMxcsrDenormalsAreZero, 0, 0},
     &kLargeFivePoints,
     kLargeTotal},
    {"the large five-point curve, x87 single precision",
     {0, 0, kX87Precision, kX87Single},
     &kLargeFivePoints,
     kLargeTotal},
    {"the large five-point curve, x87 double precision",
     {0, 0, kX87Precision, kX87Double},
     &kLargeFivePoints,
     kLargeTotal},
    {"the large five-point curve, x87 rounding toward zero",
     {0, 0, kX87Rounding, kX87TowardZero},
     &kLargeFivePoints,
     kLargeTotal},
    /* Rounding toward zero would make each overflowing square the largest
     * double, and the total finite. */
    {"a curve beyond the range, SSE rounding toward zero",
     {kMxcsrRounding, kMxcsrTowardZero, 0, 0},
     &kBeyondRange,
     "not measured: the total is not a finite number"},
};
#endif

/* ---- The module file ---- */

#if defined(_WIN32)
typedef wchar_t PathChar; /* the command line's own, UTF-16 */

/* LoadLibraryW takes a path of MAX_PATH characters at most unless it is a
 * full one in the extended form, \\?\C:\... or \\?\UNC\server\share\...: so
 * every path is made full (GetFullPathNameW, which also turns each / into \)
 * and put in that form, short ones too, so that both take one route. One
 * already in a device form (\\?\ or \\.\) is taken as it is. */
static wchar_t* ExtendedPath(const wchar_t* path) {
  const int device = path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\';
  wchar_t* full = NULL;
  if (device) {
    full = _wcsdup(path);
  } else {
    const DWORD size = GetFullPathNameW(path, 0, NULL, NULL);
    full = size != 0 ? malloc(size * sizeof *full) : NULL;
    if (full == NULL) return NULL;
    const DWORD length = GetFullPathNameW(path, size, full, NULL);
    if (length == 0 || length >= size) {
      free(full);
      return NULL;
    }
  }
  if (full == NULL || device) return full;
  const int unc = full[0] == L'\\' && full[1] == L'\\';
  const wchar_t* const prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
  const wchar_t* const rest = unc ? full + 1 : full; /* \\server\share: from its second backslash */
  const size_t prefixLength = wcslen(prefix);
  const size_t restLength = wcslen(rest);
  wchar_t* const extended = malloc((prefixLength + restLength + 1) * sizeof *extended);
  if (extended != NULL) {
    memcpy(extended, prefix, prefixLength * sizeof *extended);
    memcpy(extended + prefixLength, rest, (restLength + 1) * sizeof *extended);
  }
  free(full);
  return extended;
}

/* A name as the messages print it, in UTF-8; a lone surrogate shows as
 * U+FFFD. */
static char* ShownName(const wchar_t* name) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, NULL, 0, NULL, NULL);
  char* const shown = size > 0 ? malloc((size_t)size) : NULL;
  if (shown != NULL && WideCharToMultiByte(CP_UTF8, 0, name, -1, shown, size, NULL, NULL) == 0) shown[0] = '\0';
  return shown;
}
#else
typedef char PathChar;
#endif

/* The module's descriptor, or null after a line on stderr that says why. */
static const HostModuleDescriptor* Load(const PathChar* path, const char* shown, void** handle) {
  const HostModuleDescriptor* descriptor = NULL;
#if defined(_WIN32)
  wchar_t* const extended = ExtendedPath(path);
  if (extended == NULL) {
    fprintf(stderr, "%s: cannot make the path full (error %lu)\n", shown, (unsigned long)GetLastError());
    return NULL;
  }
  HMODULE module = LoadLibraryW(extended);
  const DWORD error = GetLastError();
  free(extended);
  *handle = module;
  if (module == NULL) {
    fprintf(stderr, "%s: cannot load the module (error %lu)\n", shown, (unsigned long)error);
    return NULL;
  }
  descriptor = (const HostModuleDescriptor*)(const void*)GetProcAddress(module, "_mod_descrip");
#else
  *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (*handle == NULL) {
    fprintf(stderr, "%s: cannot load the module: %s\n", shown, dlerror());
    return NULL;
  }
  descriptor = (const HostModuleDescriptor*)dlsym(*handle, "_mod_descrip");
#endif
  if (descriptor == NULL) fprintf(stderr, "%s: the module has no _mod_descrip\n", shown);
  return descriptor;
}

static void Unload(void* handle) {
#if defined(_WIN32)
  FreeLibrary((HMODULE)handle);
#else
  dlclose(handle);
#endif
}

/* The codes and the server list; the activation, or null. */
static HostActivate WalkServers(const HostModuleDescriptor* d) {
  ExpectInt("the synchronisation code", d->syncCode, 0x04121994);
  ExpectInt("the format version", d->formatVersion, 3);
  ExpectInt("the platform code", d->platformCode, 0x300);
  HostActivate activate = NULL;
  int servers = 0;
  for (const HostServerRecord* s = d->servers; servers < 16; ++s, ++servers) {
    if (s->className == NULL && s->serverName == NULL && s->activate == NULL && s->tagInfo == NULL) break;
    if (s->className == NULL || strcmp(s->className, "CommandSequence") != 0) Fail("the server's class", "");
    if (s->serverName == NULL || strcmp(s->serverName, "CurveTally") != 0) Fail("the server's name", "");
    if (s->tagInfo != NULL) Fail("the server's tag", "not null");
    activate = s->activate;
  }
  ExpectInt("servers before the all-zero record", servers, 1);
  if (activate == NULL) Fail("the server", "no activation function");
  return activate;
}

/* One load of the module, as the modeler makes it: the descriptor read, the
 * start hook, every run, the end hook handed what the start hook returned,
 * unloaded. 0 when it could not be loaded. */
static int RunOneLoad(const PathChar* path, const char* shown) {
  void* handle = NULL;
  const HostModuleDescriptor* descriptor = Load(path, shown, &handle);
  if (descriptor == NULL) return 0;
  const int before = failures;
  void* const start = Startup(descriptor);
  if (start == NULL) Fail("the start hook", "returned null");
  const HostActivate activate = WalkServers(descriptor);
  printf("%s: the descriptor and the start hook%s\n", failures == before ? "ok" : "failed", passName);
  if (activate != NULL) {
    static const FloatSetting kHostState = {0, 0, 0, 0};
    for (size_t i = 0; i < sizeof kRuns / sizeof kRuns[0]; ++i) Check(activate, &kRuns[i], &kFivePoints, &kHostState);
#if defined(HOST_FLOAT_STATE)
    for (size_t i = 0; i < sizeof kFloatRuns / sizeof kFloatRuns[0]; ++i) {
      const FloatRun* const f = &kFloatRuns[i];
      const Run r = {f->name, 3, NULL, {{5, 1, kCurvCode}}, 1, 0, 1, 1, f->message};
      Check(activate, &r, f->scene, &f->setting);
    }
#else
    printf("skipped: the caller's floating-point state, which this host sets on x86 only\n");
#endif
  }
  const int beforeEnd = failures;
  Shutdown(descriptor, start);
  printf("%s: the end hook%s\n", failures == beforeEnd ? "ok" : "failed", passName);
  Unload(handle);
  return 1;
}

#if defined(_WIN32) && defined(__i386__)
/* A 32-bit Windows caller keeps the stack 4-byte aligned, no more. */
static const uint32_t kMisalignments[] = {0, 4, 8, 12};
#else
/* The other conventions promise 16 bytes at every call. */
static const uint32_t kMisalignments[] = {0};
#endif

static int Main(int argc, const PathChar* const* argv, const char* shown) {
  if (argc != 2) {
    fputs("usage: curvetally-abi-host MODULE\n", stderr);
    return 2;
  }
  SetUp();
  static char name[48];
  for (size_t i = 0; i < sizeof kMisalignments / sizeof kMisalignments[0]; ++i) {
#if defined(__i386__)
    misalignment = kMisalignments[i];
#endif
    if (sizeof kMisalignments > sizeof kMisalignments[0]) {
      snprintf(name, sizeof name, ", the stack %u bytes off 16", (unsigned)kMisalignments[i]);
      passName = name;
    }
    if (!RunOneLoad(argv[1], shown)) return 2;
  }
  printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}

#if defined(_WIN32)
/* The arguments as the system keeps them, in UTF-16: the narrow ones are in
 * the ANSI code page, which cannot name every file. */
int wmain(int argc, wchar_t** argv) {
  char* const shown = argc == 2 ? ShownName(argv[1]) : NULL;
  const int status = Main(argc, (const wchar_t* const*)argv, shown != NULL ? shown : "MODULE");
  free(shown);
  return status;
}
#else
int main(int argc, char** argv) { return Main(argc, (const char* const*)argv, argc == 2 ? argv[1] : ""); }
#endif
