// curvetally-host run as a user runs it, loading the real module file.
// CURVETALLY_WINDOWS_BUILD names a Windows build whose host and module run
// instead, under Wine; CURVETALLY_HOST_PROGRAM may name another program to
// start as the host, CURVETALLY_MODULE_FILE another module.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/CommandTexts.h"
#include "tests/support/HostStarts.h"
#include "tests/support/Run.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ShownNames.h"

namespace curvetally {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

using testing::Outcome;
using testing::ProgramRun;
using testing::ProgramSetup;
using testing::ShownName;
using testing::ShownQuoted;
using testing::Stream;

fs::path WorkDir() {
  static const testing::TempFolder folder("curvetally-cli-");
  return folder.path;
}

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

// Every case skips, saying why, where this machine cannot start the host (a
// Windows build whose Wine loader it lacks or cannot run).
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = testing::WhyTheHostCannotStart(HostCommand());
    if (!why.empty()) GTEST_SKIP() << why;
  }
};

// The host as a user runs it, through the tests' one way of running the
// command: `arguments` and nothing added (no --module, no --trace);
// `process`, its folder, environment, limits and output; `host`, another
// way to start it.
testing::Outcome RunHost(const std::vector<std::string>& arguments, const ProgramSetup& process = {},
                         const std::vector<std::string>& host = {}) {
  testing::CommandLineSetup setup;
  setup.sceneless = true;
  setup.trace = false;
  setup.defaultModule = true;
  setup.extraArguments = arguments;
  setup.process = process;
  setup.hostCommand = host;
  return testing::Run(setup);
}

// The trace of one run of examples/five-points.scene on a host that serves
// everything.
std::string FivePointsTrace() {
  std::string trace = "lookup \"Info Messages 2\" 1 -> found\nlookup \"Product Info\" 0 -> found\n";
  for (const char* service : testing::kRequiredServices)
    trace += "lookup \"" + std::string(service) + "\" 0 -> found\n";
  return trace + "begin 0 0 1 -> edit\nscan 3 -> 1 polygons\npointinfo 5\ninfo \"" + testing::kTitle +
         "\" \"14.313727 m\"\ndone 0 0\nresult 0\n";
}

// The line the host prints for a message of the command's report.
std::string Shown(const std::string& text) { return std::string(testing::kTitle) + " " + text + "\n"; }

// Run in the work folder, as someone who has cd'd there.
ProgramSetup InWorkDir(ProgramSetup process = {}) {
  process.workDir = WorkDir();
  return process;
}

std::string Example(const char* name) { return std::string(CURVETALLY_SOURCE_DIR "/examples/") + name; }

// What a run shows, row by row: the whole output, the host's own lines on
// stderr, the exit status, and where a row says so each activation's trace.
struct Row {
  std::string name;
  testing::CommandLineSetup setup;
  int status;
  std::string out;
  std::string err = "";
  std::string trace = "";  // every trace line of every activation, when the row gives them
};

void Holds(const Row& row) {
  SCOPED_TRACE(row.name);
  const Outcome run = testing::Run(row.setup);
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.status, row.status) << run.err;
  EXPECT_EQ(run.out, row.out);
  EXPECT_EQ(run.err, row.err);
  if (!row.trace.empty()) {
    std::string trace;
    for (const testing::Activation& a : run.activations) {
      for (const std::string& line : a.trace) trace += line + "\n";
    }
    EXPECT_EQ(trace, row.trace);
  }
}

testing::CommandLineSetup Scene(const std::string& file) {
  testing::CommandLineSetup setup;
  setup.sceneFile = std::string(CURVETALLY_SOURCE_DIR "/examples/") + file;
  return setup;
}

testing::CommandLineSetup With(testing::CommandLineSetup setup, const std::function<void(testing::CommandLineSetup&)>& change) {
  change(setup);
  return setup;
}

std::string Times(const std::string& text, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

TEST_F(Cli, ExamplesPrintTheirTotals) {
  for (const Row& row : std::vector<Row>{
           {"five-points", Scene("five-points.scene"), 0, Shown("14.313727 m")},
           {"continuity-points", Scene("continuity-points.scene"), 0, Shown("7.295352 m")},
           {"layers", Scene("layers.scene"), 0, Shown("3.000000 m")},
           {"empty", Scene("empty.scene"), 0, Shown("0.000000 m")},
       })
    Holds(row);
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

// Each row of host/README.md's table of options, as the host's promise:
// the whole output, the host's own lines and the exit status (0 when every
// activation returned 0, 1 when one returned another result).
TEST_F(Cli, EveryOptionDoesWhatItsRowSays) {
  // Copies of the module: one without an extension, one with a non-ASCII name.
  fs::copy_file(ModuleFile(), WorkDir() / "curvetally", fs::copy_options::overwrite_existing);
  fs::copy_file(ModuleFile(), WorkDir() / "m\u00f3dulo \u03bc \u6a21\u5757.p", fs::copy_options::overwrite_existing);
  // A scene whose name starts with a dash, read after "--".
  fs::copy_file(std::string(CURVETALLY_SOURCE_DIR "/examples/five-points.scene"), WorkDir() / "-five.scene",
                fs::copy_options::overwrite_existing);
  const std::string total = Shown("14.313727 m");
  const std::string silent = "curvetally-host: the command showed no message; result ";
  const testing::CommandLineSetup five = Scene("five-points.scene");
  using S = testing::CommandLineSetup;
  const auto options = [](std::vector<std::string> arguments) {
    return [arguments](S& s) { s.extraArguments = arguments; };
  };
  const auto noTrace = [](S setup) {
    setup.trace = false;
    return setup;
  };
  const std::string badVersion = "result 1\n";
  for (const Row& row : std::vector<Row>{
           {"--module, a copy without an extension",
            With(five, [](S& s) { s.module = (WorkDir() / "curvetally").string(); }), 0, total},
           {"--module, a copy of a non-ASCII name",
            With(five, [](S& s) { s.module = (WorkDir() / "m\u00f3dulo \u03bc \u6a21\u5757.p").string(); }), 0, total},
           {"--repeat 3", With(five, [](S& s) { s.activations = 3; }), 0, Times(total, 3), "",
            Times(FivePointsTrace(), 3)},
           {"--reload 2 --repeat 2",
            With(five,
                 [](S& s) {
                   s.activations = 2;
                   s.extraArguments = {"--reload", "2"};
                 }),
            0, Times(total, 4), "", Times(FivePointsTrace(), 4)},
           {"--version 2", With(five, [](S& s) { s.host.version = 2; }), 1, "", silent + "1\n", badVersion},
           {"--version 4", With(five, [](S& s) { s.host.version = 4; }), 1, "", silent + "1\n", badVersion},
           {"--version 3", With(five, options({"--version", "3"})), 0, total, "", FivePointsTrace()},
           {"--without 'Info Messages 2'", With(five, [](S& s) { s.host.missingServices = {"Info Messages 2"}; }), 1,
            "", silent + "2\n", "lookup \"Info Messages 2\" 1 -> null\nresult 2\n"},
           {"--without 'Product Info'", With(five, [](S& s) { s.host.missingServices = {"Product Info"}; }), 0, "",
            silent + "0\n", "lookup \"Info Messages 2\" 1 -> found\nlookup \"Product Info\" 0 -> null\nresult 0\n"},
           {"--without 'Directory Info'", With(five, [](S& s) { s.host.missingServices = {"Directory Info"}; }), 0, "",
            silent + "0\n"},
           {"--without a service the command does not use",
            With(five, [](S& s) { s.host.missingServices = {"Scene Objects"}; }), 0, total, "", FivePointsTrace()},
           {"--product 0", With(five, [](S& s) { s.host.productWord = 0; }), 0, "", silent + "0\n",
            "lookup \"Info Messages 2\" 1 -> found\nlookup \"Product Info\" 0 -> null\nresult 0\n"},
           {"--product 0 --repeat 2",
            With(five,
                 [](S& s) {
                   s.host.productWord = 0;
                   s.activations = 2;
                 }),
            0, "", silent + "0\n" + silent + "0\n"},
           {"--product 4294967295", With(five, [](S& s) { s.host.productWord = 0xFFFFFFFFu; }), 0, total},
           {"--refuse-edit", With(five, [](S& s) { s.host.refuseEdit = true; }), 0, Shown(testing::kEditRefused)},
           {"--trace", five, 0, total, "", FivePointsTrace()},
           {"no --trace", noTrace(five), 0, total, ""},
           {"-- before a scene named with a dash",
            With(noTrace(five), [](S& s) { s.sceneFile = (WorkDir() / "-five.scene").string(); }), 0, total},
           {"--describe",
            With(noTrace(five),
                 [](S& s) {
                   s.sceneless = true;
                   s.extraArguments = {"--describe"};
                 }),
            0,
            "synchronisation code 0x04121994\n"
            "format version 3\n"
            "platform code 0x00000300\n"
            "server 1: class \"CommandSequence\" name \"CurveTally\"\n"
            "servers before the all-zero record: 1\n"},
           {"--help",
            With(noTrace(five),
                 [](S& s) {
                   s.sceneless = true;
                   s.extraArguments = {"--help"};
                 }),
            0, kUsage},
           {"-h",
            With(noTrace(five),
                 [](S& s) {
                   s.sceneless = true;
                   s.extraArguments = {"-h"};
                 }),
            0, kUsage},
           {"--help with a scene", With(noTrace(five), options({"--help"})), 0, kUsage},
       })
    Holds(row);
}

TEST_F(Cli, CommaLocaleStillPrintsAPeriod) {
  locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  if (comma == nullptr) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed here; the test command generates it";
  freelocale(comma);
  const Outcome run = RunHost({Example("five-points.scene")}, {.environment = {"LC_ALL=de_DE.UTF-8"}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Shown("14.313727 m"));
}

TEST_F(Cli, ErrorsNameTheFile) {
  const fs::path bad = WorkDir() / "bad.scene";
  std::ofstream(bad) << "point 1 0 0 0\npolygon 1 CURV 1 Default 1 2\n";
  const fs::path controls = WorkDir() / "control-bytes.scene";
  std::ofstream(controls) << "point 1 0 0 0\nvert\0ex\x1B"
                             "1\n"s;
  // A file by the module's name in the current folder; the host must load it,
  // not the module beside the program.
  const fs::path junk = WorkDir() / "junk";
  fs::create_directories(junk);
  std::ofstream(junk / "curvetally.p") << "not a module\n";
  const fs::path scene = fs::path(CURVETALLY_SOURCE_DIR) / "examples" / "five-points.scene";
  const std::string none = (WorkDir() / "none.scene").string();
  const std::string help = "; see curvetally-host --help\n";
  // The loader's own words for a file that is no module: glibc's, and Wine's,
  // which name the file (as the host quotes a token) in place of its insert.
  const auto notAModule = [](const std::string& name) {
    return WindowsHost() ? "Bad EXE format for " + ShownQuoted(name) + ".\n" : std::string("file too short\n");
  };
  // Every error is one line, after the program's name, and whole.
  const struct {
    std::vector<std::string> args;
    std::string err;  // after "curvetally-host: "
    fs::path workDir = "";
  } cases[] = {
      {{bad.string()}, ShownName(bad.string()) + ":2: unknown point 2\n"},
      {{controls.string()}, ShownName(controls.string()) + ":2: unknown statement 'vert\\x00ex\\x1B1'\n"},
      {{none}, ShownName(none) + ": cannot read: No such file or directory\n"},
      {{WorkDir().string()}, ShownName(WorkDir().string()) + ": cannot read: not a regular file\n"},
      {{"--", "--bogus"}, "--bogus: cannot read: No such file or directory\n"},
      {{"-"}, "-: cannot read: No such file or directory\n"},
      {{"--module", bad.string(), scene.string()},
       ShownName(bad.string()) + ": cannot load the module: " + notAModule(bad.string())},
      {{"--module", "curvetally.p", scene.string()},
       "curvetally.p: cannot load the module: " + notAModule("curvetally.p"), junk},
      {{"--repeat", "0", "x.scene"}, "--repeat takes a count of 1 or more, not '0'" + help},
      {{"--reload", "0", "x.scene"}, "--reload takes a count of 1 or more, not '0'" + help},
      {{"--bogus", "x.scene"}, "unknown option '--bogus'" + help},
      {{"-x.scene"}, "unknown option '-x.scene'" + help},
      {{"--repeat", "0x2", "x.scene"}, "--repeat takes a count of 1 or more, not '0x2'" + help},
      {{"--version", "3.0", "x.scene"}, "--version takes a 32-bit integer, not '3.0'" + help},
      {{"--version", "2147483648", "x.scene"}, "--version takes a 32-bit integer, not '2147483648'" + help},
      {{"--product", "-1", "x.scene"}, "--product takes an unsigned 32-bit number, not '-1'" + help},
      {{"--product", "4294967296", "x.scene"}, "--product takes an unsigned 32-bit number, not '4294967296'" + help},
      {{"--describe", "x.scene"}, "--describe takes no scene, but 'x.scene' was given" + help},
      {{"a.scene", "b.scene"}, "one scene only; 'b.scene' is a second" + help},
      {{"--module", "", "x.scene"}, "--module takes a file name, not ''" + help},
      {{"--module", "", "--describe"}, "--module takes a file name, not ''" + help},
      {{"--repeat"}, "--repeat needs a value" + help},
      {{"--without"}, "--without needs a value" + help},
      {{}, "no scene given" + help},
  };
  for (const auto& c : cases) {
    const std::string row = c.args.empty() ? "(none)" : c.args.front() + (c.args.size() > 1 ? " ..." : "");
    const Outcome run = RunHost(c.args, {.workDir = c.workDir});
    EXPECT_EQ(run.status, 2) << row;
    EXPECT_EQ(run.out, "") << row;
    EXPECT_EQ(run.err, "curvetally-host: " + c.err) << row;
  }
}

// Arguments that memory cannot hold end the run with the host's line and
// status 2, never an abort: 16 --without values of 120 kB (near all that
// Linux hands a program) under an address space of what the host needs to
// start and a mebibyte more, less than the arguments' first copy needs.
TEST_F(Cli, ArgumentsMemoryCannotHoldAreOutOfMemory) {
  if (WindowsHost())
    GTEST_SKIP() << "a Windows command line holds at most 32,767 UTF-16 units, too few to fill the host's memory";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory needs more address space than the limit leaves";
#endif
  std::vector<std::string> arguments;
  for (int i = 0; i < 16; ++i) arguments.insert(arguments.end(), {"--without", std::string(120'000, 'a')});
  arguments.push_back(Example("five-points.scene"));
  // The least limit, to 64 KiB, under which the system's loader maps the host
  // and its libraries: below it the loader fails, with status 127.
  const auto starts = [&arguments](std::uint64_t limit) {
    return RunHost(arguments, {.addressSpace = limit}).status != 127;
  };
  std::uint64_t low = std::uint64_t{1} << 20, high = std::uint64_t{256} << 20;
  ASSERT_TRUE(starts(high)) << "the host does not start with 256 MiB";
  while (high - low > (std::uint64_t{64} << 10)) {
    const std::uint64_t middle = low + (high - low) / 2;
    (starts(middle) ? high : low) = middle;
  }
  const Outcome run = RunHost(arguments, {.addressSpace = high + (std::uint64_t{1} << 20)});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "curvetally-host: out of memory\n");
}

// The host finds its default module beside it in a folder whose name is not
// ASCII: the program copied there with the module.
TEST_F(Cli, DefaultModuleIsFoundInAFolderOfAnyName) {
  std::vector<std::string> command = HostCommand();
  const fs::path program = command.back();  // the host itself, after any launcher's words
  const fs::path folder = WorkDir() / "pl\u00fcg-ins \u6a21\u5757";
  fs::create_directories(folder);
  fs::copy_file(program, folder / program.filename(), fs::copy_options::overwrite_existing);
  fs::copy_file(ModuleFile(), folder / "curvetally.p", fs::copy_options::overwrite_existing);
  command.back() = (folder / program.filename()).string();
  const Outcome run = RunHost({Example("five-points.scene")}, {}, command);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Shown("14.313727 m"));
}

// A file of `size` bytes: `text`, then NUL bytes (a hole, no disk used).
void WriteSparse(const fs::path& file, const std::string& text, std::uintmax_t size) {
  std::ofstream(file, std::ios::binary) << text;
  fs::resize_file(file, size);
}

// Scene names that are no file to read, and scenes too large for a naive
// reader. One table for both hosts: the native one and the Windows one under
// Wine, which maps device names (NUL, CON, COM1, with an extension or a
// folder in front too) to devices, where the native host finds no such file.
// Rows marked `limited` run the native host with 256 MiB of address space;
// the 32-bit Windows host has 2 GiB in all. No limit reaches the 64-bit
// Windows host under Wine, so it leaves them out.
TEST_F(Cli, OnlyRegularFilesAreReadAsScenes) {
  const fs::path fifo = WorkDir() / "fifo";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // 50 MB of NUL bytes on one line: the error quotes the first 32 bytes.
  WriteSparse(WorkDir() / "nul-bytes.scene", "", 50 * 1024 * 1024);
  std::string nulBytes;
  for (int i = 0; i < 32; ++i) nulBytes += "\\x00";
  // One line longer than any address space the host has.
  WriteSparse(WorkDir() / "endless-line.scene", "point", std::uintmax_t{4} << 30);
  const bool windows = WindowsHost();
  const bool windows64 = Windows64Host();
  // Comments after five points, more text than the host's address space
  // could hold: the native host runs with 256 MiB, the 32-bit Windows one
  // has 2 GiB. Real bytes (a hole would read as one endless line), so only
  // as many as the limit needs, and removed when the test ends.
  const testing::TempFolder large("curvetally-cli-large-");
  const std::uintmax_t commentBytes = windows ? 2'200'000'000u : 300'000'000u;
  const bool needsLarge = !windows64
#if defined(__SANITIZE_ADDRESS__)
                          && windows
#endif
      ;
  if (needsLarge) {
    std::ofstream big(large.path / "long-comments.scene", std::ios::binary);
    big << testing::ReadWholeFile(fs::path(CURVETALLY_SOURCE_DIR) / "examples" / "five-points.scene");
    const std::string line = "# " + std::string(61, 'x') + "\n";
    std::string block;
    for (int i = 0; i < 16384; ++i) block += line;
    for (std::uintmax_t written = 0; written < commentBytes; written += block.size()) big << block;
    ASSERT_TRUE(big.flush()) << "cannot write the large scene";
  }
  const std::string notRegular = ": cannot read: not a regular file\n";
  const std::string noSuchFile = ": cannot read: No such file or directory\n";
  const struct {
    std::string scene;  // relative to the work folder
    std::string nativeErr;
    std::string windowsErr;
    int status = 2;
    std::string out = "";
    bool limited = false;
  } cases[] = {
      {"fifo", "fifo" + notRegular, "fifo" + notRegular},
      {"/dev/null", "/dev/null" + notRegular, "/dev/null" + notRegular},
      {"NUL", "NUL" + noSuchFile, "NUL" + notRegular},
      {"nul.scene", "nul.scene" + noSuchFile, "nul.scene" + notRegular},
      {"CON", "CON" + noSuchFile, "CON" + notRegular},
      {"COM1", "COM1" + noSuchFile, "COM1" + notRegular},
      {"lpt1.txt", "lpt1.txt" + noSuchFile, "lpt1.txt" + notRegular},
      {"sub/NUL", "sub/NUL" + noSuchFile, "sub/NUL" + notRegular},
      {"sub/aux.scene", "sub/aux.scene" + noSuchFile, "sub/aux.scene" + notRegular},
      {"nul-bytes.scene", "nul-bytes.scene:1: unknown statement '" + nulBytes + "...' (52428800 bytes)\n",
       "nul-bytes.scene:1: unknown statement '" + nulBytes + "...' (52428800 bytes)\n"},
      {"endless-line.scene", "endless-line.scene: out of memory\n", "endless-line.scene: out of memory\n", 2, "", true},
      {(large.path / "long-comments.scene").string(), "", "", 0, Shown("14.313727 m"), true},
  };
  for (const auto& c : cases) {
    if (c.limited && windows64) continue;
    // A host that waits on the FIFO for a writer fails the row instead of hanging.
    ProgramSetup process = InWorkDir({.timeoutSeconds = 120});
    if (c.limited && !windows) {
#if defined(__SANITIZE_ADDRESS__)
      continue;  // AddressSanitizer needs its own address space and aborts where memory runs out
#else
      process.addressSpace = std::uint64_t{256} << 20;
#endif
    }
    const Outcome run = RunHost({c.scene}, process);
    EXPECT_EQ(run.status, c.status) << c.scene;
    EXPECT_EQ(run.out, c.out) << c.scene;
    const std::string& err = windows ? c.windowsErr : c.nativeErr;
    EXPECT_EQ(run.err, err.empty() ? "" : "curvetally-host: " + err) << c.scene;
  }
  fs::remove(WorkDir() / "endless-line.scene");
  fs::remove(WorkDir() / "nul-bytes.scene");
}

// `text` as a regular expression that matches just it.
std::string EscapedForRegex(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

// Module files the system's loader would not survive are refused before it
// sees them, with an error naming the file, for a run and for --describe: a
// file cut short inside its headers or its loaded segments (the loader maps
// the file and faults on the missing pages), a FIFO (it would wait for a
// writer), a folder, a device. One table for both hosts, as for scenes.
TEST_F(Cli, BrokenModuleFilesAreRefused) {
  const std::string module = testing::ReadWholeFile(ModuleFile());
  // Both builds' files have their headers in the first 1024 bytes and code
  // from there (PE) or from 4096 (ELF) to well past 5000.
  for (const std::size_t size : {4, 100, 5000})
    std::ofstream(WorkDir() / ("cut-" + std::to_string(size) + ".p"), std::ios::binary) << module.substr(0, size);
  const fs::path fifo = WorkDir() / "fifo.p";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string refused = ": cannot load the module: ";
  const std::string truncated = refused + "the file is truncated: it holds ";
  const std::string notRegular = refused + "not a regular file\n";
  const std::string noSuchFile = refused + "No such file or directory\n";
  const struct {
    std::string module;     // relative to the work folder
    std::string nativeWhy;  // stderr after "curvetally-host: MODULE", or its start
    std::string windowsWhy;
  } cases[] = {
      {"cut-4.p", truncated + "4 of the ", truncated + "4 of the "},
      {"cut-100.p", truncated + "100 of the ", truncated + "100 of the "},
      {"cut-5000.p", truncated + "5000 of the ", truncated + "5000 of the "},
      {"fifo.p", notRegular, notRegular},
      {".", notRegular, notRegular},
      {"/dev/null", notRegular, notRegular},
      {"NUL", noSuchFile, notRegular},
      {"sub/aux.p", noSuchFile, notRegular},
      {"none.p", noSuchFile, noSuchFile},
  };
  const bool windows = WindowsHost();
  for (const auto& c : cases) {
    for (const std::string& rest : {Example("five-points.scene"), "--describe"s}) {
      // A host that waits on the FIFO fails the row instead of hanging.
      const Outcome run = RunHost({"--module", c.module, rest}, InWorkDir({.timeoutSeconds = 120}));
      const std::string& why = windows ? c.windowsWhy : c.nativeWhy;
      EXPECT_EQ(run.status, 2) << c.module << " " << rest;
      EXPECT_EQ(run.out, "") << c.module << " " << rest;
      // A truncated file's line ends with the size its own headers name.
      const std::regex whole(EscapedForRegex("curvetally-host: " + c.module + why) +
                             (why.rfind(truncated, 0) == 0 ? "[1-9][0-9]* bytes its headers name\n" : ""));
      EXPECT_TRUE(std::regex_match(run.err, whole)) << c.module << " " << rest << "\n" << run.err;
    }
  }
}

// Output that cannot be written fails the run: status 2 and a message on
// stderr, or the status alone when stderr is what failed. Both hosts; on
// Windows no signal ends a writer into a closed pipe, so with SIGPIPE at its
// default the Windows host reports the broken pipe where the native one dies
// of the signal as any program does.
TEST_F(Cli, OutputThatCannotBeWrittenFails) {
  const std::string scene = Example("five-points.scene");
  const std::string total = Shown("14.313727 m");
  const std::string cannot = "curvetally-host: cannot write the standard output: ";
  const std::vector<std::string> trace{"--trace"}, describe{"--describe"}, help{"--help"}, product0{"--product", "0"};
  const auto with = [](std::vector<std::string> arguments, const std::string& last) {
    arguments.push_back(last);
    return arguments;
  };
  const std::string noSpace = cannot + "No space left on device\n";
  const std::string closed = cannot + "Bad file descriptor\n";
  const std::string brokenPipe = cannot + "Broken pipe\n";
  struct Wanted {
    int status;
    std::string err;
  };
  constexpr Stream kCaptured = Stream::captured, kFull = Stream::full, kClosed = Stream::closed,
                   kClosedPipe = Stream::closedPipe;
  const struct {
    std::vector<std::string> args;
    Stream out;
    Stream err;
    bool pipeSignalIgnored;
    std::string shownOut;
    Wanted native;
    Wanted windows;
  } cases[] = {
      {{scene}, kFull, kCaptured, false, "", {2, noSpace}, {2, noSpace}},
      // The run stops at the write that failed: one activation, not three.
      {{"--trace", "--repeat", "3", scene},
       kFull,
       kCaptured,
       false,
       "",
       {2, FivePointsTrace() + noSpace},
       {2, FivePointsTrace() + noSpace}},
      {{scene}, kClosed, kCaptured, false, "", {2, closed}, {2, closed}},
      {describe, kFull, kCaptured, false, "", {2, noSpace}, {2, noSpace}},
      {help, kFull, kCaptured, false, "", {2, noSpace}, {2, noSpace}},
      {{scene}, kFull, kFull, false, "", {2, ""}, {2, ""}},
      {with(trace, scene), kCaptured, kFull, false, total, {2, ""}, {2, ""}},
      {with(trace, scene), kCaptured, kClosed, false, total, {2, ""}, {2, ""}},
      {with(product0, scene), kCaptured, kFull, false, "", {2, ""}, {2, ""}},
      // Nothing written to stderr, nothing lost.
      {{scene}, kCaptured, kFull, false, total, {0, ""}, {0, ""}},
      // A pipe whose reader has gone, SIGPIPE ignored (as some process
      // runners leave it) or at its default.
      {{scene}, kClosedPipe, kCaptured, true, "", {2, brokenPipe}, {2, brokenPipe}},
      {describe, kClosedPipe, kCaptured, true, "", {2, brokenPipe}, {2, brokenPipe}},
      {{scene}, kClosedPipe, kCaptured, false, "", {128 + SIGPIPE, ""}, {2, brokenPipe}},
  };
  const bool windows = WindowsHost();
  for (const auto& c : cases) {
    const Outcome run = RunHost(c.args, {.out = c.out, .err = c.err, .pipeSignalIgnored = c.pipeSignalIgnored});
    const Wanted& expected = windows ? c.windows : c.native;
    const std::string row = c.args.front() + " out " + std::to_string(static_cast<int>(c.out)) + " err " +
                            std::to_string(static_cast<int>(c.err)) + (c.pipeSignalIgnored ? " SIGPIPE ignored" : "");
    EXPECT_EQ(run.status, expected.status) << row;
    EXPECT_EQ(run.out, c.shownOut) << row;
    EXPECT_EQ(run.err, expected.err) << row;
  }
}

// The module file prints, for every committed test scene, the text that the
// independent reference (tests/reference/curvelength.py) computes for it.
TEST_F(Cli, TestScenesPrintTheReferenceText) {
  std::vector<fs::path> files;
  std::vector<std::string> reference = {CURVETALLY_PYTHON, CURVETALLY_SOURCE_DIR "/tests/reference/curvelength.py"};
  for (const auto& entry : fs::directory_iterator(fs::path(CURVETALLY_SOURCE_DIR) / "tests" / "scenes")) {
    files.push_back(entry.path());
    reference.push_back(entry.path().string());
  }
  const ProgramRun measured = testing::RunProgram(reference, WorkDir());
  ASSERT_EQ(measured.status, 0) << measured.err;
  std::map<std::string, std::string> texts;  // scene file name -> "TEXT", from lines "NAME BITS TEXT"
  std::istringstream lines(measured.out);
  std::string name, bits, text;
  while (lines >> name >> bits && std::getline(lines >> std::ws, text)) texts[name] = text;
  ASSERT_EQ(texts.size(), files.size()) << measured.out;
  ASSERT_GE(files.size(), 3u);
  for (const fs::path& file : files) {
    const Outcome run = RunHost({file.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Shown(texts[file.filename().string()])) << file;
  }
}

// ---- Names kept exact and message lines kept short --------------------------

// Names and arguments too long or too hostile for a terminal give one short,
// escaped line: a file name is shown by its first 128 bytes and its length, a
// token by its first 32, a control byte as \xHH; a loader's text names the
// file in place of its inserts (%1). The Windows command line holds at most
// 32,767 UTF-16 units, so the Windows hosts get a shorter long name.
TEST_F(Cli, LongAndHostileNamesGiveShortEscapedLines) {
  const bool windows = WindowsHost();
  const std::size_t n = windows ? 30000 : 122880;
  const std::string longName(n, 'x');
  const std::string escapes(n, '\x1B');
  std::string shownEscapes;
  for (int i = 0; i < 128; ++i) shownEscapes += "\\x1B";
  const std::string cut = "... (" + std::to_string(n) + " bytes)";
  std::ofstream(WorkDir() / "junk.p") << "not a module\n";
  const std::string scene = Example("five-points.scene");
  const struct {
    std::vector<std::string> args;
    std::string errStart;  // after "curvetally-host: "
  } cases[] = {
      {{longName}, std::string(128, 'x') + cut + ": cannot read: "},
      {{escapes}, shownEscapes + cut + ": cannot read: "},
      {{"--module", longName, scene}, std::string(128, 'x') + cut + ": cannot load the module: "},
      {{"--repeat", longName}, "--repeat takes a count of 1 or more, not '" + std::string(32, 'x') + "...'" +
                                   cut.substr(3) + "; see curvetally-host --help\n"},
      {{"a\033[2J\a.scene"}, "a\\x1B[2J\\x07.scene: cannot read: No such file or directory\n"},
      {{"--module", "junk.p", scene}, "junk.p: cannot load the module: "},
  };
  for (const auto& c : cases) {
    const Outcome run = RunHost(c.args, InWorkDir());
    const std::string expected = "curvetally-host: " + c.errStart;
    std::string row;
    for (const std::string& argument : c.args) row += argument.substr(0, 20) + " ";
    EXPECT_EQ(run.status, 2) << row;
    EXPECT_EQ(run.out, "") << row;
    EXPECT_EQ(run.err.substr(0, expected.size()), expected) << row << "\n" << run.err.substr(0, 2000);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << row;
    EXPECT_LT(run.err.size(), 1024u) << row;
    EXPECT_EQ(run.err.find("%1"), std::string::npos) << row << "\n" << run.err;
  }
  // The system's text for a file that is no module names it (Wine: "Bad EXE
  // format for %1.", Windows: "%1 is not a valid Win32 application.").
  if (windows) {
    const Outcome run = RunHost({"--module", "junk.p", scene}, InWorkDir());
    EXPECT_NE(run.err.find("cannot load the module: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("'junk.p'"), std::string::npos) << run.err;
  }
}

// --describe of a module whose server name is 600,000 control bytes prints
// the name escaped and cut short, on one line.
TEST_F(Cli, DescribeShowsAHostileServerNameShortAndEscaped) {
  const std::string module = testing::BuildFile("bin/long-name.p", CURVETALLY_LONG_NAME_MODULE);
  const Outcome run = RunHost({"--describe", "--module", module});
  std::string shown;
  for (int i = 0; i < 8; ++i) shown += "\\x1B\\x07\\r\\n";  // the first 32 bytes
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "synchronisation code 0x04121994\n"
            "format version 3\n"
            "platform code 0x00000300\n"
            "server 1: class \"CommandSequence\" name \"" +
                shown +
                "...\" (600000 bytes)\n"
                "server 2: class \"CommandSequence\" name \"CurveTally\"\n"
                "servers before the all-zero record: 2\n");
}

// The Windows host refuses an argument that holds a lone UTF-16 surrogate,
// naming it, where a lossy conversion (U+FFFD in its place) would open
// another file: each row's decoy, which the lossy name names. A Unix command
// line cannot carry a lone surrogate through Wine, so curvetally-spawn.exe
// (tests/tools) starts the host with one. A proper pair passes, showing that
// the route delivers the units as written. POSIX names are bytes, passed on
// as they are, with nothing to convert.
TEST_F(Cli, ArgumentsWithALoneSurrogateAreRefused) {
  if (!WindowsHost()) GTEST_SKIP() << "POSIX names are bytes, which the host passes on unconverted";
  const std::string fivePoints = (fs::path(CURVETALLY_SOURCE_DIR) / "examples" / "five-points.scene").string();
  std::vector<std::string> spawn = testing::ProgramCommand("curvetally-spawn.exe", {});
  spawn.push_back(testing::BuildFile("bin/curvetally-host.exe", ""));
  const std::string refused = " cannot be read exactly: it holds a lone UTF-16 surrogate\n";
  const struct {
    std::vector<std::string> args;  // \uXXXX: that UTF-16 unit
    std::string decoy;  // a file of the name a lossy conversion gives
    bool module;        // the decoy is a copy of the module, else of the scene
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"a\\uD800.scene"}, "a\uFFFD.scene", false, 2, "", "curvetally-host: argument 1 'a\\uD800.scene'" + refused},
      {{"b\\uDE00\\uD83D.scene"}, "b\uFFFD\uFFFD.scene", false, 2, "",
       "curvetally-host: argument 1 'b\\uDE00\\uD83D.scene'" + refused},
      {{"--module", "m\\uDC00.p", "five.scene"}, "m\uFFFD.p", true, 2, "",
       "curvetally-host: argument 2 'm\\uDC00.p'" + refused},
      {{"--describe", "--module", "m\\uDBFF"}, "m\uFFFD", true, 2, "",
       "curvetally-host: argument 3 'm\\uDBFF'" + refused},
      {{"\\uD83D\\uDE00.scene"}, "\U0001F600.scene", false, 0, Shown("14.313727 m"), ""},
  };
  fs::copy_file(fivePoints, WorkDir() / "five.scene", fs::copy_options::overwrite_existing);
  for (const auto& c : cases) {
    fs::copy_file(c.module ? ModuleFile().string() : fivePoints, WorkDir() / c.decoy,
                  fs::copy_options::overwrite_existing);
    const Outcome run = RunHost(c.args, InWorkDir(), spawn);
    EXPECT_EQ(run.status, c.status) << c.args.front() << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.args.front();
    EXPECT_EQ(run.err, c.err) << c.args.front();
  }
}

}  // namespace
}  // namespace curvetally
