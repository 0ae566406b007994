/*
 * Forks a child that fills its own copy of a record and writes the bytes to a pipe, while the
 * parent reads them back over the original, reaps the child and classifies how it ended.
 */
#include "tests/support/Contained.h"

#include <sys/wait.h>
#include <unistd.h>

namespace curvetally::testing {

ChildEnd RunContainedBytes(const std::function<void(void* record)>& fill, void* record, std::size_t size) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {ChildStatus::noRecord, -1};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    fill(record);
    const char* bytes = static_cast<const char*>(record);
    std::size_t written = 0;
    while (written < size) {
      const ssize_t n = write(pipeEnds[1], bytes + written, size - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    close(pipeEnds[1]);
    _exit(0);  // no static destruction: the parent owns the process's state
  }
  // The parent must drop its own write end: while it stays open, a child that dies early would
  // never give end of file and the read below would block forever.
  close(pipeEnds[1]);
  char* bytes = static_cast<char*>(record);
  std::size_t got = 0;
  ssize_t n;
  while (got < size && (n = read(pipeEnds[0], bytes + got, size - got)) > 0) got += static_cast<std::size_t>(n);
  close(pipeEnds[0]);
  int status = 0;
  // Waiting comes after reading, since a child whose record outgrows the pipe's buffer cannot exit
  // until someone drains it.
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return {ChildStatus::crashed, WTERMSIG(status)};
  const bool whole = got == size && WEXITSTATUS(status) == 0;
  return {whole ? ChildStatus::normal : ChildStatus::noRecord, WEXITSTATUS(status)};
}

std::string Describe(const ChildEnd& end) {
  switch (end.status) {
    case ChildStatus::normal:
      return "returned its record";
    case ChildStatus::crashed:
      return "killed by signal " + std::to_string(end.code) + " (" + strsignal(end.code) + ")";
    case ChildStatus::noRecord:
      break;
  }
  return "exited " + std::to_string(end.code) + " without a whole record";
}

}  // namespace curvetally::testing
