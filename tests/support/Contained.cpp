#include "tests/support/Contained.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace curvetally::testing {

ContainedRun RunContained(const std::function<std::string()>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {false, -1, "pipe failed"};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const std::string output = body();
    std::size_t written = 0;
    while (written < output.size()) {
      const ssize_t n = write(pipeEnds[1], output.data() + written, output.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    close(pipeEnds[1]);
    _exit(0);  // no static destruction: the parent owns the process's state
  }
  close(pipeEnds[1]);
  ContainedRun run;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.exited = WIFEXITED(status);
  run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return run;
}

std::string Describe(const ContainedRun& run) {
  if (run.exited) return "exited " + std::to_string(run.status);
  return "killed by signal " + std::to_string(run.status) + " (" + strsignal(run.status) + ")";
}

}  // namespace curvetally::testing
