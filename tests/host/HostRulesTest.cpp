// Every rule the host enforces, one row a way to break it: a module file that
// breaks it so (tests/host/rogue/, bin/curvetally-rogue-NAME.p), run by
// curvetally-host on five points through the one run primitive, with its
// whole standard output and error and its exit status. The protocol's rules
// (module/HostInterface.h, kept by host/SimHost.cpp) and the descriptor's
// checks (host/FindCommand.cpp) are one table, with what the host promises a
// module that keeps them: its hooks called, its result and descriptor shown.
// CURVETALLY_WINDOWS_BUILD names a Windows build whose host runs that
// build's rogue modules instead, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/HostStarts.h"
#include "tests/support/Run.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ShownNames.h"

namespace curvetally {
namespace {

struct Row {
  const char* module;  // the rogue module's NAME
  int status;
  std::string out;
  std::string err;  // after "curvetally-host: PATH: ", where the host names the file
  // Stderr's lines before that: the module's own, and the host's that name no file.
  std::string before = "";
  std::vector<std::string> options = {};  // more of the host's options; with --describe no scene
};

bool Describes(const Row& row) {
  return std::find(row.options.begin(), row.options.end(), "--describe") != row.options.end();
}

std::string RowName(const Row& row) { return row.module + std::string(Describes(row) ? "-describe" : ""); }

// A row by its name in a failure's message.
void PrintTo(const Row& row, std::ostream* out) { *out << RowName(row); }

// The host's line for a module that broke a rule: what happened and the
// rule's name in module/HostInterface.h.
std::string Broke(const std::string& what, const std::string& rule) {
  return "protocol violation: " + what + " (module/HostInterface.h [" + rule + "])\n";
}

const std::string kNoServer = "the module has no server CurveTally of class CommandSequence\n";

std::string Shows(const char* module) { return "rogue " + std::string(module) + "\n"; }

// What --describe prints of a descriptor whose codes are right.
const std::string kCodes = "synchronisation code 0x04121994\nformat version 3\nplatform code 0x00000300\n";

std::string Times(const std::string& text, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

const Row kRows[] = {
    // A module that keeps every rule, the others' starting point.
    {"nothing", 0, Shows("nothing"), ""},
    // The protocol: each module also shows its message, so the violation is
    // the one line on stderr.
    {"lookup-name", 2, Shows("lookup-name"), Broke("a service was looked up with a null name", "lookup-name")},
    {"edit-single", 2, Shows("edit-single"), Broke("a mesh edit was begun while one was open", "edit-single")},
    {"edit-state", 2, Shows("edit-state"),
     Broke("polygon scan was called with an edit state the host never gave", "edit-state")},
    {"edit-state-null", 2, Shows("edit-state-null"),
     Broke("point info was called with an edit state the host never gave", "edit-state")},
    {"edit-open", 2, Shows("edit-open"), Broke("point info was called with no mesh edit open", "edit-open")},
    {"edit-open-done", 2, Shows("edit-open-done"), Broke("done was called with no mesh edit open", "edit-open")},
    {"edit-closed", 2, Shows("edit-closed"),
     Broke("the activation returned with the mesh edit still open", "edit-closed")},
    {"done-outside-scan", 2, Shows("done-outside-scan"),
     Broke("done was called inside a polygon scan", "done-outside-scan")},
    {"scan-single", 2, Shows("scan-single"), Broke("a polygon scan was started inside a polygon scan", "scan-single")},
    {"scan-layers", 2, Shows("scan-layers"), Broke("a polygon scan asked for layers 1", "scan-layers")},
    {"point-ids", 2, Shows("point-ids"), Broke("point info was asked for a point ID the host never gave", "point-ids")},
    {"point-ids-foreign", 2, Shows("point-ids-foreign"),
     Broke("point info was asked for a point ID the host never gave", "point-ids")},
    // The message's first text, a space, and the null second text as nothing.
    {"info-texts", 2, "rogue \n", Broke("an info message was shown with a null text", "info-texts")},
    {"info-texts-first", 2, " info-texts-first\n", Broke("an info message was shown with a null text", "info-texts")},
    // The hooks, as the host calls them: the start hook once after each
    // load, before the activations; the end hook once before each unload,
    // with what the start hook returned. Each load starts the module afresh.
    {"hooks",
     0,
     Times(Times("rogue hooks: start 1, end 0\n", 2), 2),
     "",
     Times("rogue: start hook\nrogue: end hook, given what the start hook returned\n", 2),
     {"--reload", "2", "--repeat", "2"}},
    // A result other than 0 after a message: the host says which, status 1.
    {"nonzero-result", 1, Shows("nonzero-result"), "", "curvetally-host: the command returned 7\n"},
    // The descriptor's codes: the module is not run.
    {"sync-code", 2, "", "the module's synchronisation code is 0x04121995\n"},
    {"format-version", 2, "", "the module's format version is 4\n"},
    {"platform-code", 2, "", "the module's platform code is 0x00000301\n"},
    // The server list.
    {"no-server-list", 2, "", "the module has no server list\n"},
    {"no-matching-server", 2, "", kNoServer},
    {"no-activation", 2, "", kNoServer},
    // The first record of the command with an activation runs.
    {"first-of-two", 0, Shows("first-of-two"), ""},
    {"no-activation-first", 0, Shows("no-activation-first"), ""},
    // Only a record of four zero fields ends the list; what follows it is not read.
    {"zero-record-ends", 2, "", kNoServer},
    {"zero-record-ends",
     2,
     kCodes + "server 1: class \"CommandSequence\" name \"CurveTallyToo\"\n" +
         "servers before the all-zero record: 1\n",
     kNoServer,
     "",
     {"--describe"}},
    {"partly-zero-records", 0, Shows("partly-zero-records"), ""},
    // Read only within the module's image.
    {"servers-outside-image", 2, "",
     "the module's server list runs out of its image after 0 records, with no all-zero record\n"},
    // --describe prints only what it could read.
    {"servers-outside-image",
     2,
     kCodes,
     "the module's server list runs out of its image after 0 records, with no all-zero record\n",
     "",
     {"--describe"}},
    {"name-outside-image", 2, "", "the module's server 1 has a class name that runs out of its image\n"},
    // However long the list, it is read to its all-zero record: only the
    // module's image bounds it.
    {"servers-1023", 0, Shows("servers-1023"), ""},
    {"servers-1024", 0, Shows("servers-1024"), ""},
};

std::string RoguePath(const std::string& name) {
  const std::string file = "curvetally-rogue-" + name + ".p";
  return testing::BuildFile("bin/" + file, CURVETALLY_ROGUE_DIR "/" + file);
}

class HostRules : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    const std::string why = testing::WhyTheHostCannotStart(testing::HostCommand(CURVETALLY_HOST_EXE));
    if (!why.empty()) GTEST_SKIP() << why;
  }
};

TEST_P(HostRules, Holds) {
  const Row& row = GetParam();
  testing::CommandLineSetup setup;
  setup.sceneless = Describes(row);
  if (!setup.sceneless) setup.sceneFile = CURVETALLY_SOURCE_DIR "/examples/five-points.scene";
  setup.module = RoguePath(row.module);
  setup.extraArguments = row.options;
  const testing::Outcome outcome = testing::Run(setup);
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.status, row.status);
  EXPECT_EQ(outcome.out, row.out);
  EXPECT_EQ(
      outcome.err,
      row.before + (row.err.empty() ? "" : "curvetally-host: " + testing::ShownName(setup.module) + ": " + row.err));
}

INSTANTIATE_TEST_SUITE_P(Rows, HostRules, ::testing::ValuesIn(kRows), [](const auto& info) {
  std::string name = RowName(info.param);
  for (char& c : name) c = c == '-' ? '_' : c;
  return name;
});

}  // namespace
}  // namespace curvetally
