// curvetally-host: loads the module as the host would and runs its command
// on a scene file, printing each message the command shows.
#include <clocale>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "host/CommandLine.h"
#include "host/FindCommand.h"
#include "host/ModuleSession.h"
#include "host/Output.h"
#include "host/Printable.h"
#include "host/ProgramPath.h"
#include "host/Scene.h"
#include "host/SimHost.h"
#if defined(_WIN32)
#include "host/Utf16.h"
#endif

namespace {

using namespace curvetally;
using namespace curvetally::host;

constexpr int kExitOk = 0;
constexpr int kExitResult = 1;
constexpr int kExitError = 2;

// Every error line starts with the program's name; its parts are already
// escaped and cut short (Named, Quoted), and escaping again changes nothing.
int Fail(const std::string& message) {
  Write(stderr, "curvetally-host: " + Printable(message) + "\n");
  return kExitError;
}

// Prints the activation's messages and trace; says so when it showed none.
// False for an activation that showed nothing. A write that fails is kept
// for the caller (OutputFailed).
bool Report(SimHost& host, bool trace, std::int32_t result) {
  for (const InfoMessage& message : host.Messages())
    Write(stdout, Printable(message.first) + " " + Printable(message.second) + "\n");
  Write(stdout, "", true);
  if (trace) {
    for (const HostCall& call : host.Log().calls) Write(stderr, Printable(TraceLine(call)) + "\n");
  }
  const bool shown = !host.Messages().empty();
  if (!shown) Write(stderr, "curvetally-host: the command showed no message; result " + std::to_string(result) + "\n");
  host.ClearMessages();
  host.ClearLog();
  return shown;
}

// Empty when the program's own folder, where the default module lies, is
// unknown: curvetally.p alone would name one in the current folder.
std::string ModulePath(const CommandLine& line) {
  if (!line.modulePath.empty()) return line.modulePath;
  const std::string folder = ProgramFolder();
  return folder.empty() ? std::string{} : folder + "curvetally.p";
}

int NoProgramFolder() {
  return Fail("cannot find this program's folder, where the default module lies; give --module");
}

// Prints what the module's descriptor tells the host; runs nothing of it.
int Describe(const CommandLine& line) {
  const std::string modulePath = ModulePath(line);
  if (modulePath.empty()) return NoProgramFolder();
  ModuleSession session;
  std::string error;
  const bool found = LoadSession(modulePath, session, error);
  if (session.module.descriptor == nullptr) return Fail(error);
  const ModuleDescriptor& d = *session.module.descriptor;
  const CommandEntry& command = session.command;
  // The codes are read only once the descriptor is known to lie in the image.
  if (command.descriptorRead)
    Write(stdout, "synchronisation code " + HexCode(d.syncCode) + "\nformat version " +
                      std::to_string(d.formatVersion) + "\nplatform code " + HexCode(d.platformCode) + "\n");
  for (int i = 0; i < command.serverCount; ++i)
    Write(stdout, "server " + std::to_string(i + 1) + ": " + DescribeServer(d.servers[i]) + "\n");
  if (command.listEnds)
    Write(stdout, "servers before the all-zero record: " + std::to_string(command.serverCount) + "\n");
  CloseSession(session);
  if (OutputFailed()) return kExitError;
  return found ? kExitOk : Fail(error);
}

int Run(const CommandLine& line) {
  Scene scene;
  std::string error;
  if (!LoadSceneFile(line.scenePath, scene, error)) return Fail(error);
  const std::string modulePath = ModulePath(line);
  if (modulePath.empty()) return NoProgramFolder();
  SimHost host(scene, line.settings);
  int status = kExitOk;
  for (long load = 0; load < line.reload; ++load) {
    // Each way out of the load ends the session: the end hook, then the unload.
    ModuleSession session;
    if (!OpenSession(modulePath, session, error)) return Fail(error);
    for (long run = 0; run < line.repeat; ++run) {
      const std::int32_t result = Activate(session, host);
      const bool shown = Report(host, line.trace, result);
      if (OutputFailed()) return kExitError;
      if (!host.Violation().empty()) return Fail(Named(modulePath) + ": protocol violation: " + host.Violation());
      if (result != 0) {
        if (shown) Write(stderr, "curvetally-host: the command returned " + std::to_string(result) + "\n");
        status = kExitResult;
      }
    }
  }
  return status;
}

void SetUpStreams() {
  HoldStandardStreams();
#if defined(_WIN32)
  // The same bytes on every platform: no CR before each newline.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
}

int Main(const std::vector<std::string>& args) {
  // Like the modeler, the host runs in the user's locale; the module must not
  // care (a comma locale still shows "14.313727 m").
  std::setlocale(LC_ALL, "");
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(args, line, error)) {
    return Fail(error + "; see curvetally-host --help");
  }
  if (line.help) {
    Write(stdout, kUsage);
    return kExitOk;
  }
  // Whatever the standard library throws (memory for the scene's records or
  // the host's log, say) ends the run with a message that names the scene.
  const auto failed = [&line](const std::string& what) {
    return Fail(line.scenePath.empty() ? what : Named(line.scenePath) + ": " + what);
  };
  try {
    return line.describe ? Describe(line) : Run(line);
  } catch (const std::bad_alloc&) {
    return failed("out of memory");
  } catch (const std::exception& e) {
    return failed(e.what());
  }
}

// Runs `body`, the whole of the program's run from the copy of its
// arguments on: whatever the C++ library throws in it (memory for the
// arguments, or for a message of the handler in Main) ends the run with a
// line and status 2, never an abort. The line allocates nothing, since
// memory may be what ran out.
template <typename Body>
int Guarded(const Body& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    Write(stderr, "curvetally-host: out of memory\n");
  } catch (const std::exception& e) {
    Write(stderr, "curvetally-host: ");
    Write(stderr, e.what());
    Write(stderr, "\n");
  } catch (...) {
    Write(stderr, "curvetally-host: an exception of unknown type\n");
  }
  return kExitError;
}

}  // namespace

#if defined(_WIN32)
// The arguments as the system has them, in UTF-16, so that any file name
// reaches the loader and the scene reader intact. One that has no exact
// UTF-8 (a lone surrogate) is refused: a lossy one would name another file.
int wmain(int argc, wchar_t** argv) {
  SetUpStreams();
  return FinishOutput(Guarded([argc, argv] {
                        std::vector<std::string> args(argc > 1 ? argc - 1 : 0);
                        for (int i = 1; i < argc; ++i) {
                          if (!Utf8FromWide(argv[i], args[i - 1])) {
                            return Fail("argument " + std::to_string(i) + " " + Quoted(ShownWide(argv[i])) +
                                        " cannot be read exactly: it holds a lone UTF-16 surrogate");
                          }
                        }
                        return Main(args);
                      }),
                      kExitError);
}
#else
int main(int argc, char** argv) {
  SetUpStreams();
  return FinishOutput(Guarded([argc, argv] { return Main(std::vector<std::string>(argv + 1, argv + argc)); }),
                      kExitError);
}
#endif
