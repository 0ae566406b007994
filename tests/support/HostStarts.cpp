/*
 * Runs the host command once with --describe in a temporary folder and turns one particular
 * outcome into a reason to skip.
 */
#include "tests/support/HostStarts.h"

#include "tests/support/ProgramRun.h"

namespace curvetally::testing {

// scripts/wine.sh's status and words for a loader this machine cannot start.
constexpr int kCannotRun = 77;
constexpr const char* kCannotRunWords = " Windows build cannot run here: ";

std::string WhyTheHostCannotStart(const std::vector<std::string>& hostCommand) {
  const TempFolder folder("curvetally-start-");
  std::vector<std::string> command = hostCommand;
  command.push_back("--describe");
  const ProgramRun run = RunProgram(command, folder.path);
  // Status and words must both match, so a host that exits with 77 for another reason is not
  // skipped.
  if (run.status != kCannotRun || run.out.find(kCannotRunWords) == std::string::npos) return "";
  return run.out.substr(0, run.out.find('\n'));
}

}  // namespace curvetally::testing
