// The scene grammar's table (SceneGrammar.h) on the command line:
// curvetally-host, through the one run primitive, and the independent
// reference (tests/reference/curvelength.py) both read each row's text and
// must give the row's answer: the report's text, or a refusal of the scene
// at the row's line, which the host names with the row's words.
// CURVETALLY_WINDOWS_BUILD names a Windows build whose host reads the scenes
// instead, under Wine.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/host/SceneGrammar.h"
#include "tests/support/CommandTexts.h"
#include "tests/support/HostStarts.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Run.h"
#include "tests/support/ShownNames.h"

namespace curvetally {
namespace {

class SceneGrammar : public ::testing::TestWithParam<testing::SceneRow> {
 protected:
  void SetUp() override {
    const std::string why = testing::WhyTheHostCannotStart(testing::HostCommand(CURVETALLY_HOST_EXE));
    if (!why.empty()) GTEST_SKIP() << why;
  }
};

TEST_P(SceneGrammar, HostAndReferenceAgree) {
  const testing::SceneRow& row = GetParam();
  const testing::TempFolder folder("curvetally-scene-grammar-");
  const std::string scene = (folder.path / (std::string(row.name) + ".scene")).string();
  std::ofstream(scene, std::ios::binary) << row.text;
  const std::string line = row.refusal.substr(0, row.refusal.find(':'));

  testing::CommandLineSetup setup;
  setup.sceneFile = scene;
  const testing::Outcome host = testing::Run(setup);
  ASSERT_EQ(host.error, "");
  if (row.total.empty()) {
    EXPECT_EQ(host.status, 2) << "the host";
    EXPECT_EQ(host.out, "") << "the host";
    EXPECT_EQ(host.err, "curvetally-host: " + testing::ShownName(scene) + ":" + row.refusal + "\n") << "the host";
  } else {
    EXPECT_EQ(host.status, 0) << "the host: " << host.err;
    EXPECT_EQ(host.out, std::string(testing::kTitle) + " " + row.total + "\n") << "the host";
    EXPECT_EQ(host.err, "") << "the host";
  }

  // The reference prints "NAME BITS TEXT", or refuses with "FILE: line N: WHY".
  const testing::ProgramRun reference = testing::RunProgram(
      {CURVETALLY_PYTHON, CURVETALLY_SOURCE_DIR "/tests/reference/curvelength.py", scene}, folder.path);
  if (row.total.empty()) {
    EXPECT_EQ(reference.status, 2) << "the reference: " << reference.err;
    EXPECT_EQ(reference.out, "") << "the reference";
    EXPECT_EQ(reference.err.rfind(scene + ": line " + line + ": ", 0), 0u) << "the reference: " << reference.err;
  } else {
    EXPECT_EQ(reference.status, 0) << "the reference: " << reference.err;
    const std::string name = std::string(row.name) + ".scene ";
    const std::size_t bits = reference.out.find(' ', name.size());
    EXPECT_EQ(reference.out.rfind(name, 0), 0u) << "the reference: " << reference.out;
    EXPECT_EQ(bits == std::string::npos ? reference.out : reference.out.substr(bits + 1), row.total + "\n")
        << "the reference";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SceneGrammar, ::testing::ValuesIn(testing::SceneRows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace curvetally
