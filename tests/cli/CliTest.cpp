// curvetally-host run as a user runs it, loading the real module file: one
// table, a row a run, each row a test of its own. CURVETALLY_WINDOWS_BUILD
// names a Windows build whose host and module run instead, under Wine, and
// a row's Windows fields say where that host differs; CURVETALLY_HOST_PROGRAM
// may name another program to start as the host, CURVETALLY_MODULE_FILE
// another module. The protocol's rules are the contract table's
// (tests/contract); a row here holds what the command line adds: that each
// option reaches the host, the status, the output and the host's messages.
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CommandTexts.h"
#include "tests/support/CommandTraces.h"
#include "tests/support/HostStarts.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Run.h"
#include "tests/support/ShownNames.h"

namespace curvetally {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

using testing::CommandLineSetup;
using testing::Outcome;
using testing::ProgramRun;
using testing::ProgramSetup;
using testing::ShownQuoted;
using testing::Stream;

// The module file the host runs by default (the Windows DLL under Wine).
fs::path ModuleFile() {
  return testing::FromEnvironment("CURVETALLY_MODULE_FILE",
                                  testing::BuildFile("bin/curvetally.p", CURVETALLY_MODULE_FILE));
}

// Whether the host under test is the Windows one: the module it loads says.
bool WindowsHost() {
  std::ifstream module(ModuleFile(), std::ios::binary);
  char magic[2] = {};
  module.read(magic, 2);
  return magic[0] == 'M' && magic[1] == 'Z';
}

// Whether that Windows module is a 64-bit one: its PE header's machine field
// (at the offset the DOS header's word at 0x3c gives, past the "PE\0\0"
// signature) reads 0x8664, little-endian.
bool Windows64Host() {
  std::ifstream module(ModuleFile(), std::ios::binary);
  unsigned char header[4] = {};
  module.seekg(0x3c).read(reinterpret_cast<char*>(header), 4);
  const std::streamoff pe = header[0] | header[1] << 8 | header[2] << 16 | std::streamoff{header[3]} << 24;
  module.seekg(pe + 4).read(reinterpret_cast<char*>(header), 2);
  return WindowsHost() && module && header[0] == 0x64 && header[1] == 0x86;
}

std::vector<std::string> HostCommand() { return testing::HostCommand(CURVETALLY_HOST_EXE); }

// ---- The row ----

// How a row holds the host's stderr to its text.
enum class Match : std::uint8_t {
  whole,      // stderr is the text
  lineStart,  // one line under 1 kB that starts with the text and fills every insert of a system's message (no %1)
  pattern,    // stderr matches the text, a regular expression
};

struct Row;
// Called in the test's process before the run, with the row's work folder:
// makes the files the row names there and sets what only the machine can
// say (a limit found by trying, a copy of the host); may skip, saying why.
using Prepare = std::function<void(Row&, const fs::path& work)>;

// One run of the host and all it shows. Every row runs in a work folder of
// its own, empty but for what its `prepare` makes, so a name in a row is
// relative to it.
struct Row {
  std::string name;  // also the test's name
  CommandLineSetup setup;
  int status = 0;
  std::string out = "";
  std::string err = "";    // the host's own lines on stderr: all of it without --trace
  std::string trace = "";  // every activation's --trace lines, where they alone show what the row holds
  Match match = Match::whole;
  // The Windows host under Wine, where it differs; unset: as natively.
  std::optional<int> windowsStatus = {};
  std::optional<std::string> windowsOut = {};
  std::optional<std::string> windowsErr = {};
  Prepare prepare = {};
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// ---- What rows are made of ----

std::string Example(const char* name) { return std::string(CURVETALLY_SOURCE_DIR "/examples/") + name; }

// The scene through the run primitive's own options: --module naming the
// module, --trace read back into the activations, "--" before the scene.
CommandLineSetup Scene(const char* file) {
  CommandLineSetup setup;
  setup.sceneFile = Example(file);
  return setup;
}

// The host as a user runs it: `arguments` and nothing added (no --module,
// no --trace, so stderr is all the host's own), in `process`.
CommandLineSetup Args(std::vector<std::string> arguments, const ProgramSetup& process = {}) {
  CommandLineSetup setup;
  setup.sceneless = true;
  setup.trace = false;
  setup.defaultModule = true;
  setup.extraArguments = std::move(arguments);
  setup.process = process;
  return setup;
}

CommandLineSetup With(CommandLineSetup setup, const std::function<void(CommandLineSetup&)>& change) {
  change(setup);
  return setup;
}

// The line the host prints for a message of the command's report.
std::string Shown(const std::string& text) { return std::string(testing::kTitle) + " " + text + "\n"; }

// A line of the host's own on stderr.
std::string HostSays(const std::string& text) { return "curvetally-host: " + text; }

std::string Times(const std::string& text, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

// `text` as a regular expression that matches just it.
std::string EscapedForRegex(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

void Copy(const fs::path& from, const fs::path& to) { fs::copy_file(from, to, fs::copy_options::overwrite_existing); }

void MakeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

// A file of `size` bytes: `text`, then NUL bytes (a hole, no disk used).
void WriteSparse(const fs::path& file, const std::string& text, std::uintmax_t size) {
  std::ofstream(file, std::ios::binary) << text;
  fs::resize_file(file, size);
}

// The usage text, as --help and -h print it.
const char* const kUsage =
    "usage: curvetally-host [options] SCENE\n"
    "Loads the CurveTally module, runs its command on SCENE and prints each\n"
    "message it shows.\n"
    "  --module PATH    the module file (default: curvetally.p beside this program)\n"
    "  --repeat N       activate N times in one load (default 1); numbers are decimal\n"
    "  --reload N       load, activate and unload N times (default 1)\n"
    "  --version N      the interface version passed to the command (default 3)\n"
    "  --without NAME   the host lacks the service NAME (repeatable)\n"
    "  --product N      the product word (default 1; 0 makes binding fail)\n"
    "  --refuse-edit    the host refuses the mesh edit\n"
    "  --trace          print every host call on stderr\n"
    "  --describe       print the module's descriptor and servers; no SCENE\n"
    "  --help, -h       print this text\n"
    "  --               ends the options: what follows is the SCENE, even if it starts with -\n";

const char* const kDescriptor =
    "synchronisation code 0x04121994\n"
    "format version 3\n"
    "platform code 0x00000300\n"
    "server 1: class \"CommandSequence\" name \"CurveTally\"\n"
    "servers before the all-zero record: 1\n";

const std::string kFivePoints = Shown("14.313727 m");
const std::string kSilent = testing::kShowedNoMessage;
const std::string kSeeHelp = "; see curvetally-host --help\n";

// ---- What rows prepare ----

// Copies of the module, one without an extension, one with a non-ASCII
// name; a scene whose name starts with a dash.
void OptionFiles(Row&, const fs::path& work) {
  Copy(ModuleFile(), work / "curvetally");
  Copy(ModuleFile(), work / "m\u00f3dulo \u03bc \u6a21\u5757.p");
  Copy(Example("five-points.scene"), work / "-five.scene");
}

// Scenes that are wrong, and in junk/ a file by the module's name that is no
// module, which a host in that folder must load rather than the module
// beside the program.
void BadFiles(Row&, const fs::path& work) {
  std::ofstream(work / "bad.scene") << "point 1 0 0 0\npolygon 1 CURV 1 Default 1 2\n";
  std::ofstream(work / "control-bytes.scene") << "point 1 0 0 0\nvert\0ex\x1B"
                                                 "1\n"s;
  fs::create_directories(work / "junk");
  std::ofstream(work / "junk" / "curvetally.p") << "not a module\n";
}

// The module cut short (both builds' files have their headers in the first
// 1024 bytes and code from there, PE, or from 4096, ELF, to well past 5000)
// and a FIFO by a module's name.
void BrokenModules(Row&, const fs::path& work) {
  const std::string module = testing::ReadWholeFile(ModuleFile());
  for (const std::size_t size : {4, 100, 5000})
    std::ofstream(work / ("cut-" + std::to_string(size) + ".p"), std::ios::binary) << module.substr(0, size);
  MakeFifo(work / "fifo.p");
}

// Scenes no naive reader survives: a FIFO, 50 MB of NUL bytes on one line,
// a line longer than any address space the host has.
void OddScenes(Row&, const fs::path& work) {
  MakeFifo(work / "fifo");
  WriteSparse(work / "nul-bytes.scene", "", 50 * 1024 * 1024);
  WriteSparse(work / "endless-line.scene", "point", std::uintmax_t{4} << 30);
}

// The host's address space bounded, so that memory runs out: 256 MiB for the
// native host; the 32-bit Windows host has 2 GiB in all.
void Limited(Row& row, const fs::path&) {
  if (Windows64Host()) GTEST_SKIP() << "no address-space limit reaches the 64-bit Windows host under Wine";
  if (WindowsHost()) return;
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs its own address space and aborts where memory runs out";
#endif
  row.setup.process.addressSpace = std::uint64_t{256} << 20;
}

// Comments after five points, more text than the host's address space could
// hold. Real bytes (a hole would read as one endless line), so only as many
// as the limit needs.
void LongComments(Row& row, const fs::path& work) {
  Limited(row, work);
  if (::testing::Test::IsSkipped()) return;
  std::ofstream big(work / "long-comments.scene", std::ios::binary);
  big << testing::ReadWholeFile(Example("five-points.scene"));
  const std::string line = "# " + std::string(61, 'x') + "\n";
  std::string block;
  for (int i = 0; i < 16384; ++i) block += line;
  const std::uintmax_t bytes = WindowsHost() ? 2'200'000'000u : 300'000'000u;
  for (std::uintmax_t written = 0; written < bytes; written += block.size()) big << block;
  ASSERT_TRUE(big.flush()) << "cannot write the large scene";
}

void NeedsCommaLocale(Row&, const fs::path&) {
  locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  if (comma == nullptr) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed here; the test command generates it";
  freelocale(comma);
}

// The address space the host needs to start with the row's arguments, to
// 64 KiB, and a mebibyte more: less than the arguments' first copy needs.
// Below the least limit the system's loader fails, with status 127.
void JustOverWhatTheHostNeedsToStart(Row& row, const fs::path&) {
  if (WindowsHost())
    GTEST_SKIP() << "a Windows command line holds at most 32,767 UTF-16 units, too few to fill the host's memory";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory needs more address space than the limit leaves";
#endif
  const auto starts = [&row](std::uint64_t limit) {
    CommandLineSetup setup = row.setup;
    setup.process.addressSpace = limit;
    return testing::Run(setup).status != 127;
  };
  std::uint64_t low = std::uint64_t{1} << 20, high = std::uint64_t{256} << 20;
  ASSERT_TRUE(starts(high)) << "the host does not start with 256 MiB";
  while (high - low > (std::uint64_t{64} << 10)) {
    const std::uint64_t middle = low + (high - low) / 2;
    (starts(middle) ? high : low) = middle;
  }
  row.setup.process.addressSpace = high + (std::uint64_t{1} << 20);
}

// The host program copied with the module into a folder whose name is not
// ASCII, and started there.
void HostInAFolderOfAnyName(Row& row, const fs::path& work) {
  std::vector<std::string> command = HostCommand();
  const fs::path program = command.back();  // the host itself, after any launcher's words
  const fs::path folder = work / "pl\u00fcg-ins \u6a21\u5757";
  fs::create_directories(folder);
  Copy(program, folder / program.filename());
  Copy(ModuleFile(), folder / "curvetally.p");
  command.back() = (folder / program.filename()).string();
  row.setup.hostCommand = command;
}

// The text the independent reference (tests/reference/curvelength.py)
// computes for the scene `file`, as the host must print it.
Prepare ReferenceText(const fs::path& file) {
  return [file](Row& row, const fs::path& work) {
    const ProgramRun measured = testing::RunProgram(
        {CURVETALLY_PYTHON, CURVETALLY_SOURCE_DIR "/tests/reference/curvelength.py", file.string()}, work);
    ASSERT_EQ(measured.status, 0) << measured.err;
    std::istringstream line(measured.out);  // "NAME BITS TEXT"
    std::string name, bits, text;
    ASSERT_TRUE(line >> name >> bits && std::getline(line >> std::ws, text)) << measured.out;
    ASSERT_EQ(name, file.filename().string()) << measured.out;
    ASSERT_EQ(std::count(measured.out.begin(), measured.out.end(), '\n'), 1) << measured.out;
    row.out = Shown(text);
  };
}

// The Windows host started with arguments that hold lone UTF-16 surrogates,
// which a Unix command line cannot carry through Wine, by curvetally-spawn
// (tests/tools), with `decoy` present: a copy of the module or of a scene by
// the name a lossy conversion gives.
Prepare SpawnedBeside(const std::string& decoy, bool module) {
  return [decoy, module](Row& row, const fs::path& work) {
    if (!WindowsHost()) GTEST_SKIP() << "POSIX names are bytes, which the host passes on unconverted";
    Copy(Example("five-points.scene"), work / "five.scene");
    Copy(module ? ModuleFile() : fs::path(Example("five-points.scene")), work / decoy);
    row.setup.hostCommand = testing::ProgramCommand("curvetally-spawn.exe", {});
    row.setup.hostCommand.push_back(testing::BuildFile("bin/curvetally-host.exe", ""));
  };
}

// ---- The rows ----

// The host and the module, as host/README.md's table of options says each
// option makes them: the whole output, the host's own lines and the exit
// status (0 when every activation returned 0, 1 when one returned another
// result). A trace is given only where it alone shows the option at work;
// the protocol each run follows is the contract table's.
void AddOptions(std::vector<Row>& rows) {
  const CommandLineSetup five = Scene("five-points.scene");
  const auto noTrace = [](CommandLineSetup setup) {
    setup.trace = false;
    return setup;
  };
  // The module named, and the arguments in place of the scene.
  const auto sceneless = [&noTrace, &five](std::vector<std::string> arguments) {
    CommandLineSetup setup = noTrace(five);
    setup.sceneless = true;
    setup.extraArguments = std::move(arguments);
    return setup;
  };
  using S = CommandLineSetup;
  rows.insert(
      rows.end(),
      {
          // --trace, on in every row that runs the scene through Scene(): its
          // lines are each host call, and nothing else on stderr.
          {.name = "example five-points",
           .setup = five,
           .out = kFivePoints,
           .trace = testing::TraceText(testing::Shows(1, 5, "14.313727 m"))},
          {.name = "example continuity-points", .setup = Scene("continuity-points.scene"), .out = Shown("7.295352 m")},
          {.name = "example layers", .setup = Scene("layers.scene"), .out = Shown("3.000000 m")},
          {.name = "example empty", .setup = Scene("empty.scene"), .out = Shown("0.000000 m")},
          {.name = "option no --trace", .setup = noTrace(five), .out = kFivePoints},
          {.name = "option --module, a copy without an extension",
           .setup = With(five, [](S& s) { s.module = "curvetally"; }),
           .out = kFivePoints,
           .prepare = OptionFiles},
          {.name = "option --module, a copy of a non-ASCII name",
           .setup = With(five, [](S& s) { s.module = "m\u00f3dulo \u03bc \u6a21\u5757.p"; }),
           .out = kFivePoints,
           .prepare = OptionFiles},
          {.name = "option --repeat 3",
           .setup = With(five, [](S& s) { s.activations = 3; }),
           .out = Times(kFivePoints, 3)},
          {.name = "option --reload 2 --repeat 2",
           .setup = With(five,
                         [](S& s) {
                           s.activations = 2;
                           s.extraArguments = {"--reload", "2"};
                         }),
           .out = Times(kFivePoints, 4)},
          {.name = "option --version 2",
           .setup = With(five, [](S& s) { s.host.version = 2; }),
           .status = 1,
           .err = kSilent + "1\n"},
          {.name = "option --version 4",
           .setup = With(five, [](S& s) { s.host.version = 4; }),
           .status = 1,
           .err = kSilent + "1\n"},
          {.name = "option --version 3",
           .setup = With(five,
                         [](S& s) {
                           s.extraArguments = {"--version", "3"};
                         }),
           .out = kFivePoints},
          {.name = "option --without 'Info Messages 2'",
           .setup = With(five, [](S& s) { s.host.missingServices = {"Info Messages 2"}; }),
           .status = 1,
           .err = kSilent + "2\n"},
          {.name = "option --without 'Product Info'",
           .setup = With(five, [](S& s) { s.host.missingServices = {"Product Info"}; }),
           .err = kSilent + "0\n"},
          {.name = "option --without 'Directory Info'",
           .setup = With(five, [](S& s) { s.host.missingServices = {"Directory Info"}; }),
           .err = kSilent + "0\n"},
          {.name = "option --without a service the command does not use",
           .setup = With(five, [](S& s) { s.host.missingServices = {"Scene Objects"}; }),
           .out = kFivePoints},
          {.name = "option --product 0",
           .setup = With(five, [](S& s) { s.host.productWord = 0; }),
           .err = kSilent + "0\n"},
          {.name = "option --product 0 --repeat 2",
           .setup = With(five,
                         [](S& s) {
                           s.host.productWord = 0;
                           s.activations = 2;
                         }),
           .err = Times(kSilent + "0\n", 2)},
          {.name = "option --product 4294967295",
           .setup = With(five, [](S& s) { s.host.productWord = 0xFFFFFFFFu; }),
           .out = kFivePoints},
          {.name = "option --refuse-edit",
           .setup = With(five, [](S& s) { s.host.refuseEdit = true; }),
           .out = Shown(testing::kEditRefused)},
          {.name = "option -- before a scene named with a dash",
           .setup = With(noTrace(five), [](S& s) { s.sceneFile = "-five.scene"; }),
           .out = kFivePoints,
           .prepare = OptionFiles},
          {.name = "option --describe", .setup = sceneless({"--describe"}), .out = kDescriptor},
          {.name = "option --help", .setup = sceneless({"--help"}), .out = kUsage},
          {.name = "option -h", .setup = sceneless({"-h"}), .out = kUsage},
          {.name = "option --help with a scene",
           .setup = With(noTrace(five), [](S& s) { s.extraArguments = {"--help"}; }),
           .out = kUsage},
          {.name = "example five-points in a comma locale, with a period",
           .setup = Args({Example("five-points.scene")}, {.environment = {"LC_ALL=de_DE.UTF-8"}}),
           .out = kFivePoints,
           .prepare = NeedsCommaLocale},
      });
}

// Every error is one line, after the program's name, and whole; the status 2.
void AddErrors(std::vector<Row>& rows) {
  const std::string scene = Example("five-points.scene");
  // The loader's own words for a file that is no module: glibc's, and Wine's,
  // which name the file (as the host quotes a token) in place of its insert.
  const auto noModule = [](const std::string& name) {
    return HostSays(name + ": cannot load the module: file too short\n");
  };
  const auto noWindowsModule = [](const std::string& name) {
    return HostSays(name + ": cannot load the module: Bad EXE format for " + ShownQuoted(name) + ".\n");
  };
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;  // after "curvetally-host: "
  } usage[] = {
      {"a scene naming an unknown point", {"bad.scene"}, "bad.scene:2: unknown point 2\n"},
      {"a scene with control bytes",
       {"control-bytes.scene"},
       "control-bytes.scene:2: unknown statement 'vert\\x00ex\\x1B1'\n"},
      {"no such scene", {"none.scene"}, "none.scene: cannot read: No such file or directory\n"},
      {"a folder as the scene", {"junk"}, "junk: cannot read: not a regular file\n"},
      {"a scene named --bogus after --", {"--", "--bogus"}, "--bogus: cannot read: No such file or directory\n"},
      {"a scene named -", {"-"}, "-: cannot read: No such file or directory\n"},
      {"--repeat 0", {"--repeat", "0", "x.scene"}, "--repeat takes a count of 1 or more, not '0'" + kSeeHelp},
      {"--reload 0", {"--reload", "0", "x.scene"}, "--reload takes a count of 1 or more, not '0'" + kSeeHelp},
      {"--bogus", {"--bogus", "x.scene"}, "unknown option '--bogus'" + kSeeHelp},
      {"-x.scene", {"-x.scene"}, "unknown option '-x.scene'" + kSeeHelp},
      {"--repeat 0x2", {"--repeat", "0x2", "x.scene"}, "--repeat takes a count of 1 or more, not '0x2'" + kSeeHelp},
      {"--version 3.0", {"--version", "3.0", "x.scene"}, "--version takes a 32-bit integer, not '3.0'" + kSeeHelp},
      {"--version 2147483648",
       {"--version", "2147483648", "x.scene"},
       "--version takes a 32-bit integer, not '2147483648'" + kSeeHelp},
      {"--product -1",
       {"--product", "-1", "x.scene"},
       "--product takes an unsigned 32-bit number, not '-1'" + kSeeHelp},
      {"--product 4294967296",
       {"--product", "4294967296", "x.scene"},
       "--product takes an unsigned 32-bit number, not '4294967296'" + kSeeHelp},
      {"--describe with a scene",
       {"--describe", "x.scene"},
       "--describe takes no scene, but 'x.scene' was given" + kSeeHelp},
      {"two scenes", {"a.scene", "b.scene"}, "one scene only; 'b.scene' is a second" + kSeeHelp},
      {"--module '' with a scene", {"--module", "", "x.scene"}, "--module takes a file name, not ''" + kSeeHelp},
      {"--module '' --describe", {"--module", "", "--describe"}, "--module takes a file name, not ''" + kSeeHelp},
      {"--repeat with no value", {"--repeat"}, "--repeat needs a value" + kSeeHelp},
      {"--without with no value", {"--without"}, "--without needs a value" + kSeeHelp},
      {"no arguments", {}, "no scene given" + kSeeHelp},
  };
  for (const auto& u : usage)
    rows.push_back(
        {.name = "error "s + u.name, .setup = Args(u.args), .status = 2, .err = HostSays(u.err), .prepare = BadFiles});
  rows.push_back({.name = "error --module, a file that is no module",
                  .setup = Args({"--module", "bad.scene", scene}),
                  .status = 2,
                  .err = noModule("bad.scene"),
                  .windowsErr = noWindowsModule("bad.scene"),
                  .prepare = BadFiles});
  rows.push_back({.name = "error --module, the file in the current folder, not the one beside the program",
                  .setup = Args({"--module", "curvetally.p", scene}),
                  .status = 2,
                  .err = noModule("curvetally.p"),
                  .windowsErr = noWindowsModule("curvetally.p"),
                  .prepare = [](Row& row, const fs::path& work) {
                    BadFiles(row, work);
                    row.setup.process.workDir = work / "junk";
                  }});
  // 16 --without values of 120 kB (near all that Linux hands a program),
  // under an address space of what the host needs to start and a mebibyte
  // more: out of memory, the host's line and status 2, never an abort.
  std::vector<std::string> big;
  for (int i = 0; i < 16; ++i) big.insert(big.end(), {"--without", std::string(120'000, 'a')});
  big.push_back(scene);
  rows.push_back({.name = "error arguments memory cannot hold",
                  .setup = Args(big),
                  .status = 2,
                  .err = HostSays("out of memory\n"),
                  .prepare = JustOverWhatTheHostNeedsToStart});
}

// Scene names that are no file to read, and scenes too large for a naive
// reader: the Windows host maps device names (NUL, CON, COM1, with an
// extension or a folder in front too) to devices, where the native host
// finds no such file.
void AddScenes(std::vector<Row>& rows) {
  std::string nulBytes;  // the error quotes the first 32 bytes
  for (int i = 0; i < 32; ++i) nulBytes += "\\x00";
  const std::string notRegular = ": cannot read: not a regular file\n";
  const std::string noSuchFile = ": cannot read: No such file or directory\n";
  // A host that waits on the FIFO for a writer fails the row instead of hanging.
  const ProgramSetup waits = {.timeoutSeconds = 120};
  for (const char* name : {"fifo", "/dev/null"})
    rows.push_back({.name = "scene "s + name,
                    .setup = Args({name}, waits),
                    .status = 2,
                    .err = HostSays(name + notRegular),
                    .prepare = OddScenes});
  for (const char* device : {"NUL", "nul.scene", "CON", "COM1", "lpt1.txt", "sub/NUL", "sub/aux.scene"})
    rows.push_back({.name = "scene "s + device,
                    .setup = Args({device}, waits),
                    .status = 2,
                    .err = HostSays(device + noSuchFile),
                    .windowsErr = HostSays(device + notRegular)});
  rows.push_back({.name = "scene nul-bytes.scene",
                  .setup = Args({"nul-bytes.scene"}, waits),
                  .status = 2,
                  .err = HostSays("nul-bytes.scene:1: unknown statement '" + nulBytes + "...' (52428800 bytes)\n"),
                  .prepare = OddScenes});
  rows.push_back({.name = "scene endless-line.scene, memory limited",
                  .setup = Args({"endless-line.scene"}, waits),
                  .status = 2,
                  .err = HostSays("endless-line.scene: out of memory\n"),
                  .prepare = [](Row& row, const fs::path& work) {
                    OddScenes(row, work);
                    Limited(row, work);
                  }});
  rows.push_back({.name = "scene long-comments.scene, memory limited",
                  .setup = Args({"long-comments.scene"}, waits),
                  .out = kFivePoints,
                  .prepare = LongComments});
}

// Module files the system's loader would not survive are refused before it
// sees them, with an error naming the file, for a run and for --describe: a
// file cut short inside its headers or its loaded segments (the loader maps
// the file and faults on the missing pages), a FIFO (it would wait for a
// writer), a folder, a device.
void AddModules(std::vector<Row>& rows) {
  const std::string refused = ": cannot load the module: ";
  const std::string notRegular = refused + "not a regular file\n";
  const std::string noSuchFile = refused + "No such file or directory\n";
  const struct {
    std::string module;
    std::string why;  // stderr after "curvetally-host: MODULE"
    std::optional<std::string> windowsWhy = {};
  } modules[] = {
      {"fifo.p", notRegular},
      {".", notRegular},
      {"/dev/null", notRegular},
      {"NUL", noSuchFile, notRegular},
      {"sub/aux.p", noSuchFile, notRegular},
      {"none.p", noSuchFile},
  };
  const struct {
    const char* name;
    std::string argument;
  } runs[] = {{"a run", Example("five-points.scene")}, {"--describe", "--describe"}};
  for (const auto& run : runs) {
    // A host that waits on the FIFO fails the row instead of hanging.
    const auto setup = [&run](const std::string& module) {
      return Args({"--module", module, run.argument}, {.timeoutSeconds = 120});
    };
    for (const auto& m : modules)
      rows.push_back({.name = "module " + m.module + ", " + run.name,
                      .setup = setup(m.module),
                      .status = 2,
                      .err = HostSays(m.module + m.why),
                      .windowsErr = m.windowsWhy ? std::optional(HostSays(m.module + *m.windowsWhy)) : std::nullopt,
                      .prepare = BrokenModules});
    // A truncated file's line ends with the size its own headers name.
    for (const char* size : {"4", "100", "5000"}) {
      const std::string module = "cut-"s + size + ".p";
      rows.push_back(
          {.name = "module " + module + ", " + run.name,
           .setup = setup(module),
           .status = 2,
           .err = EscapedForRegex(HostSays(module + refused + "the file is truncated: it holds " + size + " of the ")) +
                  "[1-9][0-9]* bytes its headers name\n",
           .match = Match::pattern,
           .prepare = BrokenModules});
    }
  }
}

// Output that cannot be written fails the run: status 2 and a message on
// stderr, or the status alone when stderr is what failed. On Windows no
// signal ends a writer into a closed pipe, so with SIGPIPE at its default
// the Windows host reports the broken pipe where the native one dies of the
// signal as any program does.
void AddOutput(std::vector<Row>& rows) {
  const std::string scene = Example("five-points.scene");
  const std::string cannot = HostSays("cannot write the standard output: ");
  const std::string noSpace = cannot + "No space left on device\n";
  const std::string brokenPipe = cannot + "Broken pipe\n";
  constexpr Stream kFull = Stream::full, kClosed = Stream::closed, kClosedPipe = Stream::closedPipe;
  rows.insert(
      rows.end(),
      {
          {.name = "output a run, stdout full", .setup = Args({scene}, {.out = kFull}), .status = 2, .err = noSpace},
          // The run stops at the write that failed: one activation, not three.
          {.name = "output --trace --repeat 3, stdout full",
           .setup = Args({"--trace", "--repeat", "3", scene}, {.out = kFull}),
           .status = 2,
           .err = testing::TraceText(testing::Shows(1, 5, "14.313727 m")) + noSpace},
          {.name = "output a run, stdout closed",
           .setup = Args({scene}, {.out = kClosed}),
           .status = 2,
           .err = cannot + "Bad file descriptor\n"},
          {.name = "output --describe, stdout full",
           .setup = Args({"--describe"}, {.out = kFull}),
           .status = 2,
           .err = noSpace},
          {.name = "output --help, stdout full",
           .setup = Args({"--help"}, {.out = kFull}),
           .status = 2,
           .err = noSpace},
          {.name = "output a run, both full", .setup = Args({scene}, {.out = kFull, .err = kFull}), .status = 2},
          {.name = "output --trace, stderr full",
           .setup = Args({"--trace", scene}, {.err = kFull}),
           .status = 2,
           .out = kFivePoints},
          {.name = "output --trace, stderr closed",
           .setup = Args({"--trace", scene}, {.err = kClosed}),
           .status = 2,
           .out = kFivePoints},
          {.name = "output --product 0, stderr full",
           .setup = Args({"--product", "0", scene}, {.err = kFull}),
           .status = 2},
          // Nothing written to stderr, nothing lost.
          {.name = "output a run, stderr full", .setup = Args({scene}, {.err = kFull}), .out = kFivePoints},
          // A pipe whose reader has gone, SIGPIPE ignored (as some process
          // runners leave it) or at its default.
          {.name = "output a run into a closed pipe, SIGPIPE ignored",
           .setup = Args({scene}, {.out = kClosedPipe, .pipeSignalIgnored = true}),
           .status = 2,
           .err = brokenPipe},
          {.name = "output --describe into a closed pipe, SIGPIPE ignored",
           .setup = Args({"--describe"}, {.out = kClosedPipe, .pipeSignalIgnored = true}),
           .status = 2,
           .err = brokenPipe},
          {.name = "output a run into a closed pipe",
           .setup = Args({scene}, {.out = kClosedPipe}),
           .status = 128 + SIGPIPE,
           .windowsStatus = 2,
           .windowsErr = brokenPipe},
      });
}

// Names and arguments too long or too hostile for a terminal give one short,
// escaped line: a file name is shown by its first 128 bytes and its length, a
// token by its first 32, a control byte as \xHH. The Windows command line
// holds at most 32,767 UTF-16 units, so the Windows hosts get a shorter long
// name; the native one near all that Linux hands a program in one argument.
void AddNames(std::vector<Row>& rows) {
  const std::size_t n = WindowsHost() ? 30000 : 122880;
  const std::string longName(n, 'x');
  std::string shownEscapes;
  for (int i = 0; i < 128; ++i) shownEscapes += "\\x1B";
  const std::string cut = "... (" + std::to_string(n) + " bytes)";
  const std::string scene = Example("five-points.scene");
  // The reason after a long name is the system's.
  rows.push_back({.name = "name a long scene name",
                  .setup = Args({longName}),
                  .status = 2,
                  .err = HostSays(std::string(128, 'x') + cut + ": cannot read: "),
                  .match = Match::lineStart});
  rows.push_back({.name = "name a long scene name of escape bytes",
                  .setup = Args({std::string(n, '\x1B')}),
                  .status = 2,
                  .err = HostSays(shownEscapes + cut + ": cannot read: "),
                  .match = Match::lineStart});
  rows.push_back({.name = "name a long module name",
                  .setup = Args({"--module", longName, scene}),
                  .status = 2,
                  .err = HostSays(std::string(128, 'x') + cut + ": cannot load the module: "),
                  .match = Match::lineStart});
  rows.push_back({.name = "name a long --repeat value",
                  .setup = Args({"--repeat", longName}),
                  .status = 2,
                  .err = HostSays("--repeat takes a count of 1 or more, not '" + std::string(32, 'x') + "...'" +
                                  cut.substr(3) + kSeeHelp)});
  rows.push_back({.name = "name a scene name of terminal controls",
                  .setup = Args({"a\033[2J\a.scene"}),
                  .status = 2,
                  .err = HostSays("a\\x1B[2J\\x07.scene: cannot read: No such file or directory\n")});
  // --describe of a module whose server name is 600,000 control bytes prints
  // the name escaped and cut short, on one line.
  std::string shown;
  for (int i = 0; i < 8; ++i) shown += "\\x1B\\x07\\r\\n";  // the first 32 bytes
  rows.push_back(
      {.name = "name a hostile server name, --describe",
       .setup = Args({"--describe", "--module", testing::BuildFile("bin/long-name.p", CURVETALLY_LONG_NAME_MODULE)}),
       .out = "synchronisation code 0x04121994\n"
              "format version 3\n"
              "platform code 0x00000300\n"
              "server 1: class \"CommandSequence\" name \"" +
              shown +
              "...\" (600000 bytes)\n"
              "server 2: class \"CommandSequence\" name \"CurveTally\"\n"
              "servers before the all-zero record: 2\n"});
}

// The Windows host refuses an argument that holds a lone UTF-16 surrogate,
// naming it, where a lossy conversion (U+FFFD in its place) would open
// another file: each row's decoy, which the lossy name names. A proper pair
// passes, showing that the route delivers the units as written. POSIX names
// are bytes, passed on as they are, with nothing to convert.
void AddSurrogates(std::vector<Row>& rows) {
  const std::string refused = " cannot be read exactly: it holds a lone UTF-16 surrogate\n";
  const struct {
    const char* name;
    std::vector<std::string> args;  // \uXXXX: that UTF-16 unit
    std::string decoy;
    bool module;  // the decoy is a copy of the module, else of the scene
    std::string err;
  } cases[] = {
      {"a lone high surrogate",
       {"a\\uD800.scene"},
       "a\uFFFD.scene",
       false,
       HostSays("argument 1 'a\\uD800.scene'" + refused)},
      {"a pair the wrong way round",
       {"b\\uDE00\\uD83D.scene"},
       "b\uFFFD\uFFFD.scene",
       false,
       HostSays("argument 1 'b\\uDE00\\uD83D.scene'" + refused)},
      {"a lone low surrogate in --module",
       {"--module", "m\\uDC00.p", "five.scene"},
       "m\uFFFD.p",
       true,
       HostSays("argument 2 'm\\uDC00.p'" + refused)},
      {"a lone surrogate in --describe's --module",
       {"--describe", "--module", "m\\uDBFF"},
       "m\uFFFD",
       true,
       HostSays("argument 3 'm\\uDBFF'" + refused)},
  };
  for (const auto& c : cases)
    rows.push_back({.name = "surrogate "s + c.name,
                    .setup = Args(c.args),
                    .status = 2,
                    .err = c.err,
                    .prepare = SpawnedBeside(c.decoy, c.module)});
  rows.push_back({.name = "surrogate a proper pair",
                  .setup = Args({"\\uD83D\\uDE00.scene"}),
                  .out = kFivePoints,
                  .prepare = SpawnedBeside("\U0001F600.scene", false)});
}

// The host as it is installed, and every committed test scene through it.
void AddPlaces(std::vector<Row>& rows) {
  // The host finds its default module beside it in a folder whose name is
  // not ASCII.
  rows.push_back({.name = "place the host and the module in a folder of any name",
                  .setup = Args({Example("five-points.scene")}),
                  .out = kFivePoints,
                  .prepare = HostInAFolderOfAnyName});
  // The module prints, for every committed test scene, the text the
  // independent reference computes for it.
  std::vector<fs::path> scenes;
  for (const auto& entry : fs::directory_iterator(fs::path(CURVETALLY_SOURCE_DIR) / "tests" / "scenes"))
    scenes.push_back(entry.path());
  std::sort(scenes.begin(), scenes.end());
  for (const fs::path& scene : scenes)
    rows.push_back({.name = "reference " + scene.filename().string(),
                    .setup = Args({scene.string()}),
                    .prepare = ReferenceText(scene)});
  if (scenes.size() < 3)
    rows.push_back({.name = "reference, the test scenes", .prepare = [n = scenes.size()](Row&, const fs::path&) {
                      FAIL() << "tests/scenes holds " << n << " scenes, fewer than its three";
                    }});
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  AddOptions(rows);
  AddErrors(rows);
  AddScenes(rows);
  AddModules(rows);
  AddOutput(rows);
  AddNames(rows);
  AddSurrogates(rows);
  AddPlaces(rows);
  return rows;
}

// ---- The case ----

// Every row skips, saying why, where this machine cannot start the host (a
// Windows build whose Wine loader it lacks or cannot run).
class Cli : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    const std::string why = testing::WhyTheHostCannotStart(HostCommand());
    if (!why.empty()) GTEST_SKIP() << why;
  }
};

std::string TraceOf(const Outcome& run) {
  std::string trace;
  for (const testing::Activation& a : run.activations) {
    for (const std::string& line : a.trace) trace += line + "\n";
  }
  return trace;
}

TEST_P(Cli, Holds) {
  Row row = GetParam();
  const testing::TempFolder work("curvetally-cli-");
  row.setup.process.workDir = work.path;
  if (row.prepare) row.prepare(row, work.path);
  if (IsSkipped() || HasFatalFailure()) return;
  const bool windows = WindowsHost();
  const Outcome run = testing::Run(row.setup);
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.status, windows ? row.windowsStatus.value_or(row.status) : row.status) << run.err;
  EXPECT_EQ(run.out, windows ? row.windowsOut.value_or(row.out) : row.out);
  const std::string& err = windows ? row.windowsErr.value_or(row.err) : row.err;
  switch (row.match) {
    case Match::whole:
      EXPECT_EQ(run.err, err);
      break;
    case Match::lineStart:
      EXPECT_EQ(run.err.substr(0, err.size()), err) << run.err.substr(0, 2000);
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err.substr(0, 2000);
      EXPECT_TRUE(run.err.ends_with('\n')) << run.err.substr(0, 2000);
      EXPECT_LT(run.err.size(), 1024u);
      EXPECT_EQ(run.err.find("%1"), std::string::npos) << run.err;
      break;
    case Match::pattern:
      EXPECT_TRUE(std::regex_match(run.err, std::regex(err))) << run.err << "where the pattern is\n" << err;
      break;
  }
  if (!row.trace.empty()) {
    EXPECT_EQ(TraceOf(run), row.trace);
  }
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) { return testing::TestNameOf(info.param.name); }

INSTANTIATE_TEST_SUITE_P(Rows, Cli, ::testing::ValuesIn(Rows()), RowName);

}  // namespace
}  // namespace curvetally
