// Compiled into each test program with that program's own definitions, so
// that a route is there exactly when the program was built for it:
// CURVETALLY_RUN_IN_PROCESS (the command's objects linked in),
// CURVETALLY_MODULE_FILE, CURVETALLY_FAILS_ALLOCATIONS, CURVETALLY_HOST_EXE.
#include "tests/support/Run.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "host/CallLog.h"
#include "tests/support/CommandTexts.h"
#include "tests/support/ModuleFile.h"
#include "tests/support/ProgramRun.h"

namespace curvetally::testing {
namespace {

// Whether `failure` fails anything: a numbered allocation or a block size.
[[maybe_unused]] bool Fails(const AllocationFailure& failure) {
  return failure.failAt != 0 || failure.largestBlock != 0;
}

[[maybe_unused]] bool InjectsFaults(const RunSetup& setup) { return Fails(setup.failAtLoad) || Fails(setup.failInRun); }

// Whether the setup asks for what only the command line can do.
bool CommandLineOnly(const RunSetup& setup) {
  return !setup.extraArguments.empty() || setup.sceneless || setup.defaultModule || !setup.hostCommand.empty() ||
         setup.process != ProgramSetup{};
}

Outcome Unable(const std::string& why) {
  Outcome outcome;
  outcome.error = why;
  return outcome;
}

// The activation the simulated host just ran, from its log.
Activation Seen(const host::SimHost& host, std::size_t messagesBefore) {
  Activation seen;
  for (const host::HostCall& call : host.Log().calls) seen.trace.push_back(host::TraceLine(call));
  if (!host.Log().calls.empty()) {
    if (const auto* end = std::get_if<host::ActivationResult>(&host.Log().calls.back())) seen.result = end->result;
  }
  seen.messages.assign(host.Messages().begin() + static_cast<std::ptrdiff_t>(messagesBefore), host.Messages().end());
  seen.fetched = host.PointsFetched();
  return seen;
}

host::Scene SceneOf(const RunSetup& setup, std::string& error) {
  if (setup.sceneFile.empty()) return setup.scene;
  host::Scene scene;
  if (!host::LoadSceneFile(setup.sceneFile, scene, error)) error = "the scene did not load: " + error;
  return scene;
}

Outcome InProcess(const RunSetup& setup) {
#ifdef CURVETALLY_RUN_IN_PROCESS
  if (InjectsFaults(setup)) return Unable("in-process runs fail no allocation: only the module file's are counted");
  if (CommandLineOnly(setup) || !setup.module.empty())
    return Unable("in-process runs take no module file and no command line");
  std::string error;
  const host::Scene scene = SceneOf(setup, error);
  if (!error.empty()) return Unable(error);
  host::SimHost host(scene, setup.host);
  host.polygonHook = setup.polygonHook;
  Outcome outcome;
  for (int i = 0; i < setup.activations; ++i) {
    if (setup.beforeActivation) setup.beforeActivation(i);
    host.ClearLog();
    const std::size_t before = host.Messages().size();
    outcome.measured = harness::MeasureInProcess(host, setup.measure);
    outcome.activations.push_back(Seen(host, before));
  }
  outcome.violation = host.Violation();
  return outcome;
#else
  (void)setup;
  return Unable("this program does not link the command in-process");
#endif
}

Outcome ModuleFile(const RunSetup& setup) {
#ifdef CURVETALLY_MODULE_FILE
  if (setup.measure.kernel != nullptr || setup.measure.curves != nullptr)
    return Unable("the module file measures its own way");
  if (CommandLineOnly(setup)) return Unable("a module file loaded in-process takes no command line");
#ifndef CURVETALLY_FAILS_ALLOCATIONS
  if (InjectsFaults(setup)) return Unable("this program does not fail the module's allocations");
  const auto live = [] { return std::int64_t{0}; };
#else
  const auto live = [] { return LiveModuleBlocks(); };
#endif
  std::string error;
  const host::Scene scene = SceneOf(setup, error);
  if (!error.empty()) return Unable(error);
  const std::string path = setup.module.empty() ? std::string(CURVETALLY_MODULE_FILE) : setup.module;
  const std::int64_t liveBefore = live();
  Outcome outcome;
  host::SimHost host(scene, setup.host);
  host.polygonHook = setup.polygonHook;
  std::size_t fetchedAtRefusal = SIZE_MAX;
#ifdef CURVETALLY_FAILS_ALLOCATIONS
  AllocationFailure atLoad = setup.failAtLoad;
  AllocationFailure inRun = setup.failInRun;
  // Reads a size only: it runs inside operator new.
  const auto noteRefusal = [&] { fetchedAtRefusal = host.PointsFetched().size(); };
  atLoad.onFirstRefusal = inRun.onFirstRefusal = noteRefusal;
  const bool armAtLoad = Fails(atLoad);
  if (armAtLoad) ArmAllocationFailure(atLoad);
#endif
  // As the host runs it: the start hook after the load, the end hook before the unload.
  host::ModuleSession session;
  if (!host::OpenSession(path, session, error)) {
#ifdef CURVETALLY_FAILS_ALLOCATIONS
    DisarmAllocationFailure();
#endif
    return Unable(error);
  }
  for (int i = 0; i < setup.activations; ++i) {
#ifdef CURVETALLY_FAILS_ALLOCATIONS
    if (i == 0 && !armAtLoad) ArmAllocationFailure(inRun);
#endif
    if (setup.beforeActivation) setup.beforeActivation(i);
    host.ClearLog();
    const std::size_t before = host.Messages().size();
    std::string escaped;
    ActivateCatching(session, host, escaped);
    outcome.activations.push_back(Seen(host, before));
    outcome.activations.back().escaped = escaped;
    if (i == 0) {
#ifdef CURVETALLY_FAILS_ALLOCATIONS
      outcome.allocations = ModuleAllocations();
      outcome.largestBlock = static_cast<std::int64_t>(LargestModuleBlock());
      DisarmAllocationFailure();
#endif
      if (fetchedAtRefusal != SIZE_MAX)
        outcome.fetchedAfterRefusal = static_cast<std::int64_t>(host.PointsFetched().size() - fetchedAtRefusal);
    }
    outcome.activations.back().held = live() - liveBefore;
  }
  outcome.violation = host.Violation();
  host::CloseSession(session);
  outcome.stayedLoaded = host::ModuleResident(path);
  outcome.leftAfterUnload = live() - liveBefore;
  return outcome;
#else
  (void)setup;
  return Unable("this program does not load the module file");
#endif
}

// A line of Wine's own (its debug channels, "0123:err:module:..." or
// "err:virtual:...", and its loader's "wine: ..."): never the program's.
// The one place that tells them apart; wine.sh's probe looks for its whole
// line instead.
[[maybe_unused]] bool IsWineLine(const std::string& line) {
  std::size_t at = 0;
  if (line.size() > 5 && line[4] == ':' && line.find_first_not_of("0123456789abcdef") == 4) at = 5;
  for (const char* channel : {"err:", "warn:", "fixme:", "trace:"}) {
    if (line.compare(at, std::strlen(channel), channel) == 0) return true;
  }
  return line.rfind("wine: ", 0) == 0;
}

Outcome CommandLine(const RunSetup& setup) {
#ifdef CURVETALLY_HOST_EXE
  if (InjectsFaults(setup) || setup.polygonHook || setup.measure.kernel != nullptr || setup.measure.curves != nullptr ||
      !setup.host.missingPoints.empty() || !setup.host.missingBorrowed.empty())
    return Unable("the command line sets only the version, the product word, the services and the edit");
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
#ifdef CURVETALLY_MODULE_FILE
  const std::string module =
      setup.module.empty()
          ? FromEnvironment("CURVETALLY_MODULE_FILE", BuildFile("bin/curvetally.p", CURVETALLY_MODULE_FILE))
          : setup.module;
#else
  const std::string module = setup.module;
#endif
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
#else
  (void)setup;
  return Unable("this program does not run curvetally-host");
#endif
}

}  // namespace

const char* RouteName(Route route) {
  switch (route) {
    case Route::inProcess:
      return "in-process";
    case Route::moduleFile:
      return "the module file";
    case Route::commandLine:
      return "the command line";
  }
  return "?";
}

Outcome Run(Route route, const RunSetup& setup) {
  switch (route) {
    case Route::inProcess:
      return InProcess(setup);
    case Route::moduleFile:
      return ModuleFile(setup);
    case Route::commandLine:
      return CommandLine(setup);
  }
  return Unable("no such route");
}

MeasureResult Measured(const host::Scene& scene, const harness::MeasurePath& path, const host::HostSettings& settings) {
  RunSetup setup;
  setup.scene = scene;
  setup.host = settings;
  setup.measure = path;
  return Run(Route::inProcess, setup).measured;
}

std::string Describe(const Activation& activation) {
  std::string text = "result " + std::to_string(activation.result);
  if (!activation.messages.empty())
    text += "|" + activation.messages.back().first + "|" + activation.messages.back().second;
  if (activation.messages.size() > 1) text += " (and " + std::to_string(activation.messages.size() - 1) + " more)";
  if (!activation.escaped.empty()) text += " (exception: " + activation.escaped + ")";
  return text;
}

std::string DescribeReport(const std::string& text) { return "result 0|" + std::string(kTitle) + "|" + text; }

std::string SceneText(const host::Scene& scene) {
  std::string text;
  char number[64];
  for (const host::ScenePoint& p : scene.points) {
    text += "point " + std::to_string(p.id);
    for (const double c : p.position) {
      const auto end = std::to_chars(number, number + sizeof number, c).ptr;
      text += " " + std::string(number, end);
    }
    text += "\n";
  }
  std::size_t layer = SIZE_MAX;
  for (std::size_t l = 0; l < scene.layers.size(); ++l) {
    // Every layer declared, so that one with no polygon keeps its place.
    text += "layer " + std::to_string(scene.layers[l].number) +
            (scene.layers[l].selected ? " selected\n" : " unselected\n");
    layer = l;
  }
  for (const host::ScenePolygon& polygon : scene.polygons) {
    if (polygon.layer != layer) {
      const host::SceneLayer& l = scene.layers[polygon.layer];
      text += "layer " + std::to_string(l.number) + (l.selected ? " selected\n" : " unselected\n");
      layer = polygon.layer;
    }
    std::string type;
    for (int shift = 24; shift >= 0; shift -= 8) type += static_cast<char>((polygon.typeCode >> shift) & 0xFFu);
    std::snprintf(number, sizeof number, "0x%X", polygon.flags);
    text += "polygon " + std::to_string(polygon.id) + " " + type + " " + number + " " + polygon.surface;
    for (const std::uint32_t index : polygon.points) text += " " + std::to_string(scene.points[index].id);
    text += "\n";
  }
  return text;
}

}  // namespace curvetally::testing
