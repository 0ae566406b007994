// The program's standard output and error, every write checked: a stream
// that cannot be written (a full disk, a closed descriptor, a pipe whose
// reader has gone while SIGPIPE is ignored) fails the run, so lost output
// never passes for success.
#pragma once

#include <cstdio>
#include <string_view>

namespace curvetally::host {

// Makes sure descriptors 0 to 2 are open, so that no file the host opens
// later becomes its standard output or error; one that was closed is held
// open for reading only, and writes to it fail as they would have.
void HoldStandardStreams();

// Writes `text` to `stream` (stdout or stderr) and, for stdout, flushes it
// when `flush` is set. False when this or an earlier write to it failed; the
// first failure's reason is kept.
bool Write(std::FILE* stream, std::string_view text, bool flush = false);

// Whether a write to stdout or stderr has failed.
bool OutputFailed();

// Flushes and closes stdout, says on stderr when stdout could not be
// written ("curvetally-host: cannot write the standard output: REASON"),
// then flushes and closes stderr. Returns `status`, or `failure` when
// either stream failed.
int FinishOutput(int status, int failure);

}  // namespace curvetally::host
