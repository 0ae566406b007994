// Every scene of the corpus, with the total's 64-bit pattern and the text
// that the independent reference (tests/reference) computed for it. Each
// scene is measured in-process by every path, the shipped one, every batch
// kernel this processor runs and the scalar form, for its bits, and run
// through the real module file by the command-line host for its text.
//
// CURVETALLY_WINDOWS_BUILD names a Windows build whose host runs instead,
// under Wine, and whose curvetally-totals is compared bit for bit too;
// CURVETALLY_HOST_PROGRAM may name another program to start as the host.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness/ReferenceLength.h"
#include "tests/support/CommandTexts.h"
#include "tests/support/HostStarts.h"
#include "tests/support/InProcess.h"
#include "tests/support/Manifest.h"
#include "tests/support/Run.h"
#include "tests/support/ProgramRun.h"

namespace curvetally {
namespace {

namespace fs = std::filesystem;

using testing::Expected;

std::string BitsOf(double total) {
  if (std::isnan(total)) return "nan";
  std::uint64_t bits;
  std::memcpy(&bits, &total, sizeof bits);
  char text[19];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, bits);
  return text;
}

// The command's standard output, with carriage returns dropped; -1 as the
// status when it did not exit normally.
std::string RunCommand(const std::vector<std::string>& command, int& status) {
  static const testing::TempFolder folder("curvetally-corpus-");
  testing::ProgramRun run = testing::RunProgram(command, folder.path);
  status = run.status;
  std::fputs(run.err.c_str(), stderr);  // as the host wrote it
  std::erase(run.out, '\r');
  return run.out;
}

const fs::path kManifest = CURVETALLY_SOURCE_DIR "/tests/corpus/manifest.txt";

std::vector<std::string> HostCommand() { return testing::HostCommand(CURVETALLY_HOST_EXE); }

class Corpus : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every case skips, saying why, where this machine cannot start the host.
    const std::string why = testing::WhyTheHostCannotStart(HostCommand());
    if (!why.empty()) GTEST_SKIP() << why;
    rows = testing::ReadManifest(kManifest);
    ASSERT_FALSE(rows.empty()) << kManifest;
  }
  std::vector<Expected> rows;
};

TEST_F(Corpus, TotalsHaveTheReferenceBits) {
  struct Path {
    std::string name;
    testing::MeasurePath path;
  };
  std::vector<Path> paths = {{"shipped", {}}, {"straightforward", MeasureCurvesReference}};
  for (const KernelRow& row : Kernels()) {
    if (KernelFor(row) != nullptr) paths.push_back({row.name, testing::KernelPath(row.kernel)});
  }
  for (const Expected& row : rows) {
    host::Scene scene;
    std::string error;
    ASSERT_TRUE(host::LoadSceneFile(row.scene, scene, error)) << error;
    for (const Path& path : paths) {
      const MeasureResult result = testing::Measured(scene, path.path);
      EXPECT_EQ(result.fault, MeasureFault::none) << row.scene << ", " << path.name;
      EXPECT_EQ(BitsOf(result.total), row.bits) << row.scene << ", " << path.name << ": " << result.total;
    }
  }
  // Another build's totals program, given all scenes at once.
  std::vector<std::string> command = testing::ProgramCommand("curvetally-totals.exe", {});
  if (command.empty()) return;
  for (const Expected& row : rows) command.push_back(row.scene);
  int status;
  std::istringstream lines(RunCommand(command, status));
  std::map<std::string, std::string> bits;  // scene file name -> the shipped total's bits
  std::string name, label, pattern, rest;
  while (lines >> name >> label >> pattern && std::getline(lines, rest)) {
    double total;
    const std::uint64_t raw = std::strtoull(pattern.c_str(), nullptr, 16);
    std::memcpy(&total, &raw, sizeof total);
    bits[name] = BitsOf(total);
  }
  EXPECT_LE(status, 1) << command.back();  // 1 only tells its two measurements differ
  for (const Expected& row : rows) {
    const std::string file = fs::path(row.scene).filename().string();
    EXPECT_EQ(bits[file], row.bits) << file << " by " << command[command.size() - rows.size() - 1];
  }
}

TEST_F(Corpus, HostShowsTheReferenceText) {
  for (const Expected& row : rows) {
    testing::CommandLineSetup setup;
    setup.sceneFile = row.scene;
    const testing::Outcome run = testing::Run(setup);
    EXPECT_EQ(run.status, 0) << row.scene << ": " << run.error << run.err;
    ASSERT_EQ(run.activations.size(), 1u) << row.scene << ": " << run.error << run.err;
    EXPECT_EQ(testing::Describe(run.activations[0]), testing::DescribeReport(row.text)) << row.scene;
  }
}

}  // namespace
}  // namespace curvetally
