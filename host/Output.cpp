#include "host/Output.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace curvetally::host {
namespace {

// The first failure of each stream, with errno as it was.
struct StreamFailure {
  bool failed = false;
  int code = 0;
};
StreamFailure outFailure;
StreamFailure errFailure;

StreamFailure& FailureOf(std::FILE* stream) { return stream == stdout ? outFailure : errFailure; }

// errno after a failed write. On Windows a pipe whose reader has gone fails
// with ERROR_NO_DATA (Wine: ERROR_PIPE_NOT_CONNECTED), which the C library
// reports as EINVAL: named as the broken pipe it is, in the POSIX host's words.
int WriteError() {
#if defined(_WIN32)
  const DWORD code = GetLastError();
  const bool brokenPipe = code == ERROR_NO_DATA || code == ERROR_PIPE_NOT_CONNECTED || code == ERROR_BROKEN_PIPE;
  if (errno == EINVAL && brokenPipe) return EPIPE;
#endif
  return errno;
}

bool Note(std::FILE* stream, bool ok) {
  StreamFailure& failure = FailureOf(stream);
  if (!ok && !failure.failed) failure = {true, WriteError()};
  return !failure.failed;
}

}  // namespace

void HoldStandardStreams() {
#if !defined(_WIN32)
  // open() takes the lowest free descriptor: the closed one.
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDONLY) != descriptor) return;
  }
#endif
}

bool Write(std::FILE* stream, std::string_view text, bool flush) {
  if (FailureOf(stream).failed) return false;
  errno = 0;
  bool ok = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  if (ok && flush) ok = std::fflush(stream) == 0;
  return Note(stream, ok && std::ferror(stream) == 0);
}

bool OutputFailed() { return outFailure.failed || errFailure.failed; }

int FinishOutput(int status, int failure) {
  errno = 0;
  Note(stdout, !outFailure.failed && std::fflush(stdout) == 0 && std::ferror(stdout) == 0);
  // Closing may report what a delayed write found (a file system that
  // writes late); on failure the stream is gone all the same.
  errno = 0;
  Note(stdout, std::fclose(stdout) == 0);
  // In pieces, so that the line needs no memory the run may have used up.
  if (outFailure.failed) {
    const int code = outFailure.code;
    Write(stderr, "curvetally-host: cannot write the standard output: ");
    Write(stderr, code != 0 ? std::strerror(code) : "unknown error");
    Write(stderr, "\n");
  }
  errno = 0;
  Note(stderr, std::fflush(stderr) == 0 && std::ferror(stderr) == 0);
  errno = 0;
  Note(stderr, std::fclose(stderr) == 0);
  return OutputFailed() ? failure : status;
}

}  // namespace curvetally::host
