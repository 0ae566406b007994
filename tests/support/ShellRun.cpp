/*
 * Runs test commands through the shell and reads their captured output back into strings. The
 * environment decides what is run: one variable turns programs and files over to a Windows build,
 * and another, for the host alone, outranks it.
 */
#include "tests/support/ShellRun.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace curvetally::testing {

namespace fs = std::filesystem;

ShellRun RunShell(const std::string& command, const fs::path& folder) {
  const fs::path out = folder / "out.txt";
  const fs::path err = folder / "err.txt";
  // The single quotes keep a space in the folder's path from splitting it, so the path must hold
  // no single quote itself.
  const int raw = std::system((command + " >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(out), ReadWholeFile(err)};
}

std::string ReadWholeFile(const fs::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string FromEnvironment(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

std::string ProgramCommand(const std::string& program, const std::string& native) {
  const std::string build = FromEnvironment("CURVETALLY_WINDOWS_BUILD", "");
  if (build.empty()) return native;
  return "'" CURVETALLY_SOURCE_DIR "/scripts/wine.sh' --build '" + build + "' '" + build + "/bin/" + program + "'";
}

std::string BuildFile(const std::string& relative, const std::string& native) {
  const std::string build = FromEnvironment("CURVETALLY_WINDOWS_BUILD", "");
  return build.empty() ? native : build + "/" + relative;
}

std::string HostCommand(const std::string& nativeHost) {
  return FromEnvironment("CURVETALLY_HOST_COMMAND", ProgramCommand("curvetally-host.exe", nativeHost));
}

TempFolder::TempFolder(const std::string& prefix)
    : path(fs::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
  // A run that was killed left its folder: remove every one of this prefix
  // whose process is gone.
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path(), ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string pid = name.substr(prefix.size());
    // With prefix "run-", "run-412" gives 412 and "run-x-412" is passed over. Nine digits, at most
    // 999999999, fit pid_t.
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) continue;
    // Signal 0 only asks whether the process exists. A refusal for lack of permission means it is
    // alive, so only ESRCH lets the folder go.
    if (::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ignored);
  }
  fs::create_directories(path);
}

TempFolder::~TempFolder() {
  // Taking the error here keeps remove_all from throwing out of the destructor, which would end
  // the test program.
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

}  // namespace curvetally::testing
