/* curvetally-abi-host MODULE: a host for the tests, in C, that shares
 * nothing with the module (its records are in HostRecords.h). It loads the
 * module file as the modeler does, walks the descriptor and runs a few
 * activations, checking each result code, every host call it can see and
 * the total's text. On 32-bit x86 it also checks, around each call into the
 * module, the registers a caller keeps (ebx, esi, edi, ebp), the stack
 * pointer and the direction flag; it is built with flags of its own, not the
 * module's (CMakeLists.txt). Exit status 0 when every check held, 1 when one
 * failed, 2 when the module could not be loaded. */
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
 * those it takes), the call site 16-byte aligned, and stores what the entry
 * left: those registers, how far the stack pointer moved, the flags. A
 * module built to treat one of them as its own (-fcall-used-esi) or whose
 * entries remove their own arguments would break the real host on every
 * call; built with the module's flags, this host would not see it. */
typedef struct HostCall {
  const void* entry;
  uint32_t words[4];
  uint32_t result;  /* eax */
  uint32_t left[4]; /* ebx, esi, edi, ebp as the entry left them */
  int32_t moved;    /* the stack pointer after the call less before it */
  uint32_t flags;   /* eflags as the entry left them */
} HostCall;
_Static_assert(offsetof(HostCall, words) == 4 && offsetof(HostCall, result) == 20 && offsetof(HostCall, left) == 24 &&
                   offsetof(HostCall, moved) == 40 && offsetof(HostCall, flags) == 44,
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
        "  andl $-16, %eax\n" /* E */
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

void HostStackLost(void) {
  printf("FAILED: %s: the stack pointer moved by more than 64 bytes across the call\n", calling);
  fflush(stdout);
  _Exit(1);
}

static uint32_t Word(const void* p) { return (uint32_t)(uintptr_t)p; }

static uint32_t CallModule(const char* what, const void* entry, const uint32_t* words, int count) {
  static const char* const kNames[4] = {"ebx", "esi", "edi", "ebp"};
  static const uint32_t kSet[4] = {HOST_SET_EBX, HOST_SET_ESI, HOST_SET_EDI, HOST_SET_EBP};
  HostCall call = {entry, {0, 0, 0, 0}, 0, {0, 0, 0, 0}, 0, 0};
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

/* ---- The scene ---- */

typedef struct Curve {
  int points;
  uint32_t flags;
  uint32_t typeCode;
} Curve;

enum { kMaxPoints = 8, kMaxCurves = 4 };

/* The five-point example curve; every curve of a run lists these points. */
static HostPointInfo points[kMaxPoints];
static HostPointId pointIds[kMaxPoints];
static const double kFivePoints[5][3] = {{0, 0, 0}, {1, 2, 0.5}, {3, 1, -1}, {4, 4, 2}, {6, 0, 1}};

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

static void SetUp(void) {
  const void* const trap = (const void*)NotAnEntry;
  for (int i = 0; i < kMaxPoints; ++i) {
    pointIds[i] = &points[i];
    for (int k = 0; k < 4; ++k) points[i].notRead[k] = trap;
    for (int k = 0; k < 3; ++k) points[i].position[k] = i < 5 ? kFivePoints[i][k] : 1e300;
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

static void Check(HostActivate activate, const Run* r) {
  run = r;
  memset(&seen, 0, sizeof seen);
  const int before = failures;
  ExpectInt(r->name, Activate(activate, r->version, Lookup, &commandLocal), r->result);
  if (!r->lookupsAllowed) ExpectInt("lookups", seen.lookups, 0);
  ExpectInt("begins", seen.begins, r->editWanted);
  ExpectInt("dones", seen.dones, r->editWanted);
  ExpectInt("scans", seen.scans, r->editWanted);
  ExpectInt("messages", seen.messages, r->message != NULL);
  if (r->message != NULL && strcmp(seen.message, r->message) != 0) Fail(r->name, seen.message);
  printf("%s: %s\n", failures == before ? "ok" : "failed", r->name);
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

/* ---- The module file ---- */

static const HostModuleDescriptor* Load(const char* path, void** handle) {
#if defined(_WIN32)
  wchar_t wide[1024];
  if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, 1024) == 0) return NULL;
  HMODULE module = LoadLibraryW(wide);
  *handle = module;
  return module != NULL ? (const HostModuleDescriptor*)(const void*)GetProcAddress(module, "_mod_descrip") : NULL;
#else
  *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  return *handle != NULL ? (const HostModuleDescriptor*)dlsym(*handle, "_mod_descrip") : NULL;
#endif
}

static void Unload(void* handle) {
#if defined(_WIN32)
  FreeLibrary((HMODULE)handle);
#else
  dlclose(handle);
#endif
}

static HostActivate WalkDescriptor(const HostModuleDescriptor* d) {
  ExpectInt("the synchronisation code", d->syncCode, 0x04121994);
  ExpectInt("the format version", d->formatVersion, 3);
  ExpectInt("the platform code", d->platformCode, 0x300);
  void* const start = Startup(d);
  if (start == NULL) Fail("the start hook", "returned null");
  Shutdown(d, start);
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
  printf("%s: the descriptor\n", failures == 0 ? "ok" : "failed");
  return activate;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: curvetally-abi-host MODULE\n", stderr);
    return 2;
  }
  void* handle = NULL;
  const HostModuleDescriptor* descriptor = Load(argv[1], &handle);
  if (descriptor == NULL) {
    fprintf(stderr, "%s: cannot load the module or find _mod_descrip\n", argv[1]);
    return 2;
  }
  SetUp();
  const HostActivate activate = WalkDescriptor(descriptor);
  if (activate != NULL) {
    for (size_t i = 0; i < sizeof kRuns / sizeof kRuns[0]; ++i) Check(activate, &kRuns[i]);
  }
  Unload(handle);
  printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
