#include "tests/support/ShellRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace curvetally::testing {

namespace fs = std::filesystem;

ShellRun RunShell(const std::string& command, const fs::path& folder) {
  const fs::path out = folder / "out.txt";
  const fs::path err = folder / "err.txt";
  const int raw = std::system((command + " >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(out), ReadWholeFile(err)};
}

std::string ReadWholeFile(const fs::path& path) {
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
  fs::create_directories(path);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

}  // namespace curvetally::testing
