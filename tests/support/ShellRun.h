// Programs run through the shell, as a user runs them, for the tests of the
// command line and of the real module file.
#pragma once

#include <filesystem>
#include <string>

namespace curvetally::testing {

struct ShellRun {
  int status;  // the exit status; -1 when the command did not exit normally
  std::string out;
  std::string err;
};

// Runs `command` with its output captured in files under `folder`.
ShellRun RunShell(const std::string& command, const std::filesystem::path& folder);

std::string ReadWholeFile(const std::filesystem::path& path);

// The environment variable `name`, or `otherwise` when it is unset or empty.
std::string FromEnvironment(const char* name, const std::string& otherwise);

// Tests that run the command line again for a Windows build, under Wine, are
// told the build tree by CURVETALLY_WINDOWS_BUILD. The shell command that
// runs that build's `program` (curvetally-host.exe, say) under Wine, in its
// environment (scripts/wine.sh), or `native` when no build is named.
std::string ProgramCommand(const std::string& program, const std::string& native);
// The file `relative` (bin/curvetally.p, say) of that build, or `native`.
std::string BuildFile(const std::string& relative, const std::string& native);
// The shell command that starts the host under test: CURVETALLY_HOST_COMMAND
// when it is set, else that build's host under Wine, else `nativeHost`.
std::string HostCommand(const std::string& nativeHost);

// A folder of this process's own under the temporary folder, removed with
// everything in it when the object goes, whatever the tests' results. One
// that a killed run of the same prefix left behind is removed when the next
// is made.
struct TempFolder {
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::filesystem::path path;
};

}  // namespace curvetally::testing
