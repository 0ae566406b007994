// curvetally-host as a user runs it, its --trace lines read back into
// activations; under Wine for a Windows build (CURVETALLY_WINDOWS_BUILD).
#include <cstdio>
#include <cstring>
#include <sstream>

#include "host/CallLog.h"
#include "tests/support/CommandTexts.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Run.h"
#include "tests/support/routes/RouteParts.h"

namespace curvetally::testing {
namespace {

// A line of Wine's own (its debug channels, "0123:err:module:..." or
// "err:virtual:...", and its loader's "wine: ..."): never the program's.
// The one place that tells them apart; wine.sh's probe looks for its whole
// line instead.
bool IsWineLine(const std::string& line) {
  std::size_t at = 0;
  if (line.size() > 5 && line[4] == ':' && line.find_first_not_of("0123456789abcdef") == 4) at = 5;
  for (const char* channel : {"err:", "warn:", "fixme:", "trace:"}) {
    if (line.compare(at, std::strlen(channel), channel) == 0) return true;
  }
  return line.rfind("wine: ", 0) == 0;
}

}  // namespace

Outcome Run(const CommandLineSetup& setup) {
  // The host's settings that only the simulated host in this process makes.
  if (!setup.host.missingPoints.empty()) return Unable("the command line cannot set host.missingPoints");
  if (!setup.host.missingBorrowed.empty()) return Unable("the command line cannot set host.missingBorrowed");
  const TempFolder folder("curvetally-run-");
  std::string scenePath = setup.sceneFile;
  if (scenePath.empty() && !setup.sceneless) {
    scenePath = (folder.path / "run.scene").string();
    std::FILE* file = std::fopen(scenePath.c_str(), "wb");
    const std::string text = SceneText(setup.scene);
    const bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file == nullptr || std::fclose(file) != 0 || !written) return Unable("cannot write " + scenePath);
  }
  std::vector<std::string> command = setup.hostCommand.empty() ? HostCommand(CURVETALLY_HOST_EXE) : setup.hostCommand;
  const auto add = [&command](std::initializer_list<std::string> arguments) {
    command.insert(command.end(), arguments);
  };
  if (setup.trace) add({"--trace"});
  const std::string module =
      setup.module.empty()
          ? FromEnvironment("CURVETALLY_MODULE_FILE", BuildFile("bin/curvetally.p", CURVETALLY_MODULE_FILE))
          : setup.module;
  if (!module.empty() && !setup.defaultModule) add({"--module", module});
  if (setup.activations != 1) add({"--repeat", std::to_string(setup.activations)});
  const host::HostSettings defaults;
  if (setup.host.version != defaults.version) add({"--version", std::to_string(setup.host.version)});
  if (setup.host.productWord != defaults.productWord) add({"--product", std::to_string(setup.host.productWord)});
  for (const std::string& name : setup.host.missingServices) add({"--without", name});
  if (setup.host.refuseEdit) add({"--refuse-edit"});
  command.insert(command.end(), setup.extraArguments.begin(), setup.extraArguments.end());
  if (!setup.sceneless) add({"--", scenePath});
  const ProgramRun run = RunProgram(command, folder.path, setup.process);

  Outcome outcome;
  outcome.status = run.status;
  outcome.out = run.out;
  std::istringstream err(run.err);
  Activation current;
  // Wine's own lines are the system's, not the host's: they are kept apart
  // and printed with the test's output, so a failing case shows them.
  for (std::string line; std::getline(err, line);) {
    std::string bare = line;
    if (!bare.empty() && bare.back() == '\r') bare.pop_back();
    if (IsWineLine(bare)) {
      outcome.wine += bare + "\n";
      continue;
    }
    if (!setup.trace) {
      outcome.err += line + (err.eof() ? "" : "\n");
      continue;
    }
    line = bare;
    if (!host::IsTraceLine(line)) {
      outcome.err += line + "\n";
      continue;
    }
    current.trace.push_back(line);
    if (line.rfind("result ", 0) == 0) {
      current.result = std::stoi(line.substr(7));
      outcome.activations.push_back(current);
      current = {};
    }
  }
  if (!outcome.wine.empty()) {
    std::string shown;
    for (const std::string& argument : command) shown += (shown.empty() ? "" : " ") + argument.substr(0, 200);
    std::fprintf(stderr, "Wine's own lines, run %s:\n%s", shown.c_str(), outcome.wine.c_str());
  }
  // Each message as the host prints it, the title and a space before its text.
  std::istringstream out(run.out);
  std::vector<host::InfoMessage> messages;
  for (std::string line; std::getline(out, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string title = kTitle + std::string(" ");
    if (line.rfind(title, 0) == 0) {
      messages.push_back({kTitle, line.substr(title.size())});
    } else {
      messages.push_back({line, ""});
    }
  }
  // ... handed to the activations in the order their traces show them.
  std::size_t next = 0;
  for (Activation& activation : outcome.activations) {
    for (const std::string& line : activation.trace) {
      if (line.rfind("info ", 0) == 0 && next < messages.size()) activation.messages.push_back(messages[next++]);
    }
  }
  return outcome;
}


}  // namespace curvetally::testing
