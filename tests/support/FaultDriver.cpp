/*
 * Turns an Injection into concrete faults and runs the case at each of them. A given fault goes
 * straight to a single run; the other places first need a fault-free run, whose footprint supplies
 * n. A run's result is packed into one string, because a child process hands its answer back as
 * bytes through a pipe, and runs in this process use the same packing. What did not hold gathers
 * in the Driven that Drive passes down, where an empty `wrong` means that everything held.
 */
#include "tests/support/FaultDriver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace curvetally::testing {
namespace {

bool FoundByTheDriver(FaultKind kind) { return kind == FaultKind::once || kind == FaultKind::fromThenOn; }

// "WHERE: WHAT", or WHAT's lines indented under "WHERE:" when it has more than one.
void Note(std::string& wrong, const std::string& where, std::string what) {
  if (what.empty()) return;
  if (what.back() != '\n') what += '\n';
  // The first newline is also the last character, so there is just one line.
  if (what.find('\n') + 1 == what.size()) {
    wrong += where + ": " + what;
    return;
  }
  wrong += where + ":\n";
  std::size_t from = 0;
  // The newline added above ends the last line too, so the loop drops no tail.
  for (std::size_t end; (end = what.find('\n', from)) != std::string::npos; from = end + 1)
    wrong += "  " + what.substr(from, end + 1 - from);
}

// Runs `body` in a child process and hands back what it returned; false
// with `ended` saying how the child ended when it did not return.
bool InChild(const std::function<std::string()>& body, std::string& text, std::string& ended) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    ended = std::string("no pipe to a child process: ") + std::strerror(errno);
    return false;
  }
  // What this process has buffered is written once, by this process.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    ended = std::string("no child process: ") + std::strerror(errno);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return false;
  }
  if (child == 0) {
    close(pipeEnds[0]);
    const std::string answer = body();
    // A pipe may take only part of a long answer, so the rest goes out in further writes.
    for (std::size_t at = 0; at < answer.size();) {
      const ssize_t wrote = write(pipeEnds[1], answer.data() + at, answer.size() - at);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) _exit(1);
      at += static_cast<std::size_t>(wrote);
    }
    // _exit skips the exit handlers and static destructors copied from the parent, which are the
    // parent's to run.
    _exit(0);
  }
  // read reports the end only once every write end is closed, so with this copy open the loop
  // below would never finish.
  close(pipeEnds[1]);
  text.clear();
  char buffer[4096];
  // The answer is read to its end before waitpid: a child whose answer is larger than the pipe
  // holds would otherwise block in write and never exit.
  for (;;) {
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The child's code above exits with 0 only after the whole answer is written, and a failed write
  // exits with 1, so a cut-off text is not taken for an answer.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (WIFSIGNALED(status)) {
    ended = "its process was ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
            ")";
  } else {
    ended = "its process exited with status " + std::to_string(WEXITSTATUS(status));
  }
  return false;
}

// `body` where the case asks; its answer, or how its process ended.
bool Isolated(Isolation isolation, const std::function<std::string()>& body, std::string& text, std::string& ended) {
  if (isolation == Isolation::thisProcess) {
    text = body();
    return true;
  }
  return InChild(body, text, ended);
}

struct PointSeen {
  bool met = false;  // the allocator refused a block
  PointEnd end;
};

PointSeen RunPoint(const FaultCase& faultCase, const Fault& fault) {
  const auto body = [&] {
    // A point that arms nothing must not be taken for met by an earlier one's refusal.
    ArmAllocationFailure({});
    DisarmAllocationFailure();
    const PointEnd end = faultCase.point(fault);
    // BlockRefused is asked here, in the process that ran the point, since a child's allocator
    // state ends with it. A refused point with anyRun "left" and nothing in faulted packs as
    // "1left" and a zero byte; the split is then at 5, and substr(1, 4) gives "left" back.
    return std::string(BlockRefused() ? "1" : "0") + end.anyRun + '\0' + end.faulted;
  };
  std::string text;
  std::string ended;
  // How the process ended goes into anyRun, because the point counts as not met and a sweep
  // reports only anyRun for such a point.
  if (!Isolated(faultCase.isolation, body, text, ended)) return {false, {.anyRun = ended}};
  const std::size_t split = text.find('\0');
  if (text.empty() || split == std::string::npos) return {false, {.anyRun = "its process said nothing of the run"}};
  return {text[0] == '1', {text.substr(1, split - 1), text.substr(split + 1)}};
}

bool RunFootprint(const FaultCase& faultCase, const Fault& noFault, Footprint& footprint, std::string& ended) {
  const auto body = [&] {
    const Footprint seen = faultCase.footprint(noFault);
    return std::to_string(seen.allocations) + ' ' + std::to_string(seen.largestBlock);
  };
  std::string text;
  if (!Isolated(faultCase.isolation, body, text, ended)) return false;
  footprint = {};
  std::istringstream counts(text);
  if (!(counts >> footprint.allocations >> footprint.largestBlock)) {
    ended = "its process said nothing of the run";
    return false;
  }
  return true;
}

// The point's run at `fault`, held to all it must keep, met or not: a case
// may hold that its run ends before the fault.
void OnePoint(const FaultCase& faultCase, const Fault& fault, Driven& driven) {
  const PointSeen seen = RunPoint(faultCase, fault);
  if (seen.met) ++driven.refusing;
  Note(driven.wrong, FaultName(fault), seen.end.anyRun + seen.end.faulted);
}

void EachInTurn(const FaultCase& faultCase, const Fault& kind, const Footprint& plain, Driven& driven) {
  // With 5 allocations n runs to 6: the first five should be met and the sixth should not. A sixth
  // that is met and holds still counts, so Drive sees 6 against 5 and reports it.
  for (std::int64_t n = 1; n <= plain.allocations + 1; ++n) {
    const Fault fault{kind.kind, n, kind.from};
    const PointSeen seen = RunPoint(faultCase, fault);
    if (!seen.met) {
      Note(driven.wrong, FaultName(fault), seen.end.anyRun);
      return;
    }
    ++driven.refusing;
    if (!seen.end.anyRun.empty() || !seen.end.faulted.empty()) {
      Note(driven.wrong, FaultName(fault), seen.end.anyRun + seen.end.faulted);
      return;
    }
  }
}

}  // namespace

Injection Given(const Fault& fault) { return {FaultPlace::given, fault}; }
// n is 0 only as a placeholder: Drive works out the real one, and InjectionName does not read it
// for this place.
Injection EachInTurn(FaultKind kind, CountFrom from) { return {FaultPlace::eachInTurn, {kind, 0, from}}; }
Injection RunsLast(FaultKind kind, CountFrom from) { return {FaultPlace::runsLast, {kind, 0, from}}; }
Injection LargestBlock() { return {FaultPlace::largestBlock, {FaultKind::blocksOver}}; }

std::string InjectionName(const Injection& injection) {
  const std::string counted = injection.fault.from == CountFrom::load ? " from the load" : " of the run";
  const std::string later = injection.fault.kind == FaultKind::fromThenOn ? " and every later one" : "";
  switch (injection.place) {
    case FaultPlace::given:
      return FaultName(injection.fault);
    case FaultPlace::eachInTurn:
      return "each allocation" + counted + " in turn" + later;
    case FaultPlace::runsLast:
      return "the last allocation" + counted + later;
    case FaultPlace::largestBlock:
      return "every block as large as the run's largest";
  }
  return "?";
}

Driven Drive(const Injection& injection, const FaultCase& faultCase) {
  Driven driven;
  const std::string name = InjectionName(injection);
  if (injection.place == FaultPlace::given) {
    OnePoint(faultCase, injection.fault, driven);
    return driven;
  }
  // n is an allocation's number only for these two kinds; for blocksOver it is a size.
  // largestBlock is exempt because its n comes from the footprint's block size.
  if (injection.place != FaultPlace::largestBlock && !FoundByTheDriver(injection.fault.kind)) {
    Note(driven.wrong, name, "the driver finds n for a fault of one allocation or of one and every later one only");
    return driven;
  }
  if (!faultCase.footprint) {
    Note(driven.wrong, name, "found from the fault-free run, which the case does not give");
    return driven;
  }
  Footprint plain;
  std::string ended;
  if (!RunFootprint(faultCase, {FaultKind::none, 0, injection.fault.from}, plain, ended)) {
    Note(driven.wrong, name, "the fault-free run: " + ended);
    return driven;
  }
  // Without this check a sweep would meet nothing at n = 1 and pass, with 0 points against 0
  // allocations.
  if (plain.allocations <= 0) {
    Note(driven.wrong, name, "the fault-free run allocates nothing");
    return driven;
  }
  switch (injection.place) {
    case FaultPlace::given:
      break;
    case FaultPlace::eachInTurn:
      EachInTurn(faultCase, injection.fault, plain, driven);
      // A sweep stopped by a failing point has already said why, so the count is compared only
      // when nothing was noted. With 5 allocations, a fourth point that meets nothing leaves 3
      // here.
      if (driven.wrong.empty() && driven.refusing != plain.allocations) {
        Note(driven.wrong, name,
             std::to_string(driven.refusing) + " points met their allocation; the fault-free run makes " +
                 std::to_string(plain.allocations));
      }
      break;
    case FaultPlace::runsLast:
      OnePoint(faultCase, {injection.fault.kind, plain.allocations, injection.fault.from}, driven);
      break;
    case FaultPlace::largestBlock:
      // blocksOver refuses sizes above n, so a largest block of 4096 bytes gives n = 4095: blocks
      // of 4096 fail and those of 4095 are served.
      OnePoint(faultCase, {FaultKind::blocksOver, plain.largestBlock - 1}, driven);
      break;
  }
  return driven;
}

}  // namespace curvetally::testing
