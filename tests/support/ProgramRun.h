// Programs run as a user runs them, for the tests of the command line and of
// the real module file: each argument handed over as it is, never as text
// for a shell to split, so any folder or temporary folder name serves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace curvetally::testing {

// Where a program's standard output or error goes.
enum class Stream : std::uint8_t {
  captured,    // into a file, read back into the ProgramRun
  full,        // /dev/full: every write fails with "No space left on device"
  closed,      // no such descriptor at all
  closedPipe,  // a pipe whose reader has already gone (standard output only)
};

struct ProgramSetup {
  std::filesystem::path workDir;              // the program's current folder; empty: this process's
  std::vector<std::string> environment;       // NAME=value, set for the program alone
  std::uint64_t addressSpace = 0;             // its address-space limit in bytes, 0 for none
  int timeoutSeconds = 0;                     // killed, with what it started, after that long; 0: never
  Stream out = Stream::captured;
  Stream err = Stream::captured;
  bool pipeSignalIgnored = false;             // SIGPIPE ignored, as some process runners leave it

  bool operator==(const ProgramSetup&) const = default;
};

struct ProgramRun {
  int status;  // the exit status, 128 + N when signal N ended it, -1 when it could not be started
  std::string out;
  std::string err;
};

// Runs `command` (the program, found on PATH unless it holds a slash, then
// its arguments) with its captured output in files under `folder`.
ProgramRun RunProgram(const std::vector<std::string>& command, const std::filesystem::path& folder,
                      const ProgramSetup& setup = {});

std::string ReadWholeFile(const std::filesystem::path& path);

// The environment variable `name`, or `otherwise` when it is unset or empty.
std::string FromEnvironment(const char* name, const std::string& otherwise);

// Tests that run the command line again for a Windows build, under Wine, are
// told the build tree by CURVETALLY_WINDOWS_BUILD. The command that runs
// that build's `program` (curvetally-host.exe, say) under Wine, in its
// environment (scripts/wine.sh), or `native` when no build is named.
std::vector<std::string> ProgramCommand(const std::string& program, const std::vector<std::string>& native);
// The file `relative` (bin/curvetally.p, say) of that build, or `native`.
std::string BuildFile(const std::string& relative, const std::string& native);
// The command that starts the host under test: the program that
// CURVETALLY_HOST_PROGRAM names when it is set, else that build's host under
// Wine, else `nativeHost`.
std::vector<std::string> HostCommand(const std::string& nativeHost);

// A folder of this process's own under the temporary folder, removed with
// everything in it when the object goes, whatever the tests' results. The
// suite's folders that a killed run left behind, of any prefix, are removed
// when the next is made. For a Windows build's cases under Wine, whose
// programs cannot open a path holding any of "*:<>?\| (no Windows file
// name can) nor run in a current folder of more than 260 UTF-16 units, a
// temporary folder with such a name or of more than 160 bytes gives way to
// the system's default one, /tmp.
struct TempFolder {
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::filesystem::path path;
};

}  // namespace curvetally::testing
