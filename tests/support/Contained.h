// Runs a piece of a test in a child process, so that a crash is reported as
// a failure of that case instead of ending the whole test program. The piece
// returns a plain record, which comes back through a pipe byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

namespace curvetally::testing {

// How the child ended, as the parent saw it.
enum class ChildStatus : std::uint8_t {
  normal,    // the piece returned and its record came back whole
  crashed,   // killed by a signal
  noRecord,  // exited without sending a whole record
};

struct ChildEnd {
  ChildStatus status = ChildStatus::noRecord;
  int code = 0;  // the signal number, or the exit status
};

template <class Record>
struct Contained {
  ChildEnd end;
  Record record{};  // as the child sent it, when `end` is normal
};

// "returned its record", "exited 3 without a whole record" or
// "killed by signal 11 (Segmentation fault)".
std::string Describe(const ChildEnd& end);

// Calls `fill` in a child process on its copy of the `size` bytes at
// `record`, then copies them back into the parent's.
ChildEnd RunContainedBytes(const std::function<void(void* record)>& fill, void* record, std::size_t size);

template <class Body>
auto RunContained(const Body& body) {
  using Record = decltype(body());
  static_assert(std::is_trivially_copyable_v<Record>, "a record crosses the pipe byte for byte");
  Contained<Record> run;
  run.end = RunContainedBytes([&](void* out) { *static_cast<Record*>(out) = body(); }, &run.record, sizeof(Record));
  return run;
}

// Copies as much of `text` as fits, always terminated.
template <std::size_t N>
void SetText(char (&field)[N], const std::string& text) {
  const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace curvetally::testing
