#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace curvetally::testing {

namespace fs = std::filesystem;

namespace {

// The environment the program gets: this process's, with `added` in place of
// any variable of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& added) {
  std::vector<std::string> all = added;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const std::string_view name = variable.substr(0, variable.find('=') + 1);
    bool replaced = false;
    for (const std::string& own : added) replaced = replaced || own.compare(0, name.size(), name) == 0;
    if (!replaced) all.emplace_back(variable);
  }
  return all;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, before exec: only calls that are safe after fork.
[[noreturn]] void StartChild(char** argv, char** envp, const ProgramSetup& setup, const char* outFile,
                             const char* errFile, int pipeEnd) {
  ::setpgid(0, 0);  // its own group, so that a timeout ends what it started too
  ::signal(SIGPIPE, setup.pipeSignalIgnored ? SIG_IGN : SIG_DFL);
  const auto redirect = [](Stream stream, int fd, const char* file, int pipeWriter) {
    int opened = -1;
    switch (stream) {
      case Stream::captured:
        opened = ::open(file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        break;
      case Stream::full:
        opened = ::open("/dev/full", O_WRONLY);
        break;
      case Stream::closed:
        return ::close(fd) == 0 || errno == EBADF;
      case Stream::closedPipe:
        opened = ::dup(pipeWriter);
        break;
    }
    return opened != -1 && ::dup2(opened, fd) != -1 && ::close(opened) == 0;
  };
  const int in = ::open("/dev/null", O_RDONLY);
  if (in == -1 || ::dup2(in, 0) == -1 || !redirect(setup.out, 1, outFile, pipeEnd) ||
      !redirect(setup.err, 2, errFile, pipeEnd))
    ::_exit(126);
  if (pipeEnd != -1) ::close(pipeEnd);
  if (!setup.workDir.empty() && ::chdir(setup.workDir.c_str()) != 0) ::_exit(126);
  if (setup.addressSpace != 0) {
    const rlimit limit{setup.addressSpace, setup.addressSpace};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
  }
  ::execvpe(argv[0], argv, envp);
  ::_exit(127);
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& command, const fs::path& folder, const ProgramSetup& setup) {
  if (command.empty()) return {-1, "", "no program to run"};
  const std::string out = (folder / "out.txt").string();
  const std::string err = (folder / "err.txt").string();
  std::error_code ignored;
  fs::remove(out, ignored);
  fs::remove(err, ignored);
  std::vector<std::string> arguments = command;
  std::vector<std::string> environment = EnvironmentWith(setup.environment);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  int ends[2] = {-1, -1};
  if (setup.out == Stream::closedPipe) {
    if (::pipe2(ends, O_CLOEXEC) != 0) return {-1, "", "no pipe"};
    ::close(ends[0]);
  }
  const pid_t child = ::fork();
  if (child == 0) StartChild(argv.data(), envp.data(), setup, out.c_str(), err.c_str(), ends[1]);
  if (ends[1] != -1) ::close(ends[1]);
  if (child == -1) return {-1, "", std::string("cannot start a process: ") + std::strerror(errno)};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(setup.timeoutSeconds);
  int raw = 0;
  while (true) {
    const pid_t done = ::waitpid(child, &raw, setup.timeoutSeconds != 0 ? WNOHANG : 0);
    if (done == child) break;
    if (done == -1 && errno != EINTR) return {-1, "", "lost the child process"};
    if (setup.timeoutSeconds != 0 && std::chrono::steady_clock::now() > deadline) {
      ::kill(-child, SIGKILL);
      ::kill(child, SIGKILL);
    }
    if (setup.timeoutSeconds != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  return {status, ReadWholeFile(out), ReadWholeFile(err)};
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string FromEnvironment(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

std::vector<std::string> ProgramCommand(const std::string& program, const std::vector<std::string>& native) {
  const std::string build = FromEnvironment("CURVETALLY_WINDOWS_BUILD", "");
  if (build.empty()) return native;
  return {CURVETALLY_SOURCE_DIR "/scripts/wine.sh", "--build", build, build + "/bin/" + program};
}

std::string BuildFile(const std::string& relative, const std::string& native) {
  const std::string build = FromEnvironment("CURVETALLY_WINDOWS_BUILD", "");
  return build.empty() ? native : build + "/" + relative;
}

std::vector<std::string> HostCommand(const std::string& nativeHost) {
  const std::string program = FromEnvironment("CURVETALLY_HOST_PROGRAM", "");
  if (!program.empty()) return {program};
  return ProgramCommand("curvetally-host.exe", {nativeHost});
}

namespace {

// Every folder of the suite is "curvetally-NAME-PID". One whose process is
// gone was left by a killed run, whichever of the suite's programs it was.
constexpr std::string_view kSuiteFolders = "curvetally-";

void RemoveFoldersOfEndedRuns(const fs::path& temporary) {
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(temporary, ignored)) {
    const std::string name = entry.path().filename().string();
    const std::size_t dash = name.rfind('-');
    if (!name.starts_with(kSuiteFolders) || dash == std::string::npos || dash + 1 == name.size()) continue;
    const std::string pid = name.substr(dash + 1);
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) continue;
    if (::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ignored);
  }
}

// How long a temporary folder's path may be for a Windows build's cases:
// their programs run in folders below it, and Windows takes a current folder
// of at most 260 UTF-16 units; the rest is for the cases' own names.
constexpr std::size_t kWindowsFolderRoom = 160;

// The temporary folder, or for a Windows build's cases, where the system's
// holds a character no Windows file name can or is too long to be a program's
// current folder (a program under Wine can do neither), the system's default
// one, /tmp.
fs::path TemporaryFolder() {
  const fs::path system = fs::temp_directory_path();
  const std::string name = system.string();
  if (FromEnvironment("CURVETALLY_WINDOWS_BUILD", "").empty() ||
      (name.find_first_of("\"*:<>?\\|") == std::string::npos && name.size() <= kWindowsFolderRoom))
    return system;
  return "/tmp";
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix) : path(TemporaryFolder() / (prefix + std::to_string(::getpid()))) {
  RemoveFoldersOfEndedRuns(path.parent_path());
  fs::create_directories(path);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

}  // namespace curvetally::testing
