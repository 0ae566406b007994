// Every scene of a manifest, with the total's 64-bit pattern and the text
// that the independent reference (tests/reference) computed for it: the
// committed corpus, and random scenes the reference draws at test time.
// Each scene is measured in-process for its bits and run through the real
// module file by the command-line host for its text.
//
// CURVETALLY_HOST_COMMAND may name another way to start the host, and
// CURVETALLY_TOTALS_COMMAND a curvetally-totals to compare bits with too
// (both under Wine, say).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/InProcess.h"
#include "tests/support/ShellRun.h"

namespace curvetally {
namespace {

namespace fs = std::filesystem;

struct Expected {
  std::string scene;  // the scene file's path
  std::string bits;   // "0x" and 16 hex digits, or "nan"
  std::string text;   // the message's second text
};

std::vector<Expected> ReadManifest(const fs::path& manifest) {
  std::vector<Expected> rows;
  std::ifstream file(manifest);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Expected row;
    fields >> row.scene >> row.bits;
    std::getline(fields >> std::ws, row.text);
    row.scene = (manifest.parent_path() / row.scene).string();
    rows.push_back(row);
  }
  return rows;
}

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
std::string RunCommand(const std::string& command, int& status) {
  static const testing::TempFolder folder("curvetally-corpus-");
  testing::ShellRun run = testing::RunShell(command, folder.path);
  status = run.status;
  std::fputs(run.err.c_str(), stderr);  // as the host wrote it
  std::erase(run.out, '\r');
  return run.out;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

fs::path ManifestPath(const std::string& name) {
  return name == "corpus" ? fs::path(CURVETALLY_SOURCE_DIR "/tests/corpus/manifest.txt")
                          : fs::path(CURVETALLY_RANDOM_SCENES "/manifest.txt");
}

class Manifest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    rows = ReadManifest(ManifestPath(GetParam()));
    ASSERT_FALSE(rows.empty()) << ManifestPath(GetParam());
  }
  std::vector<Expected> rows;
};

TEST_P(Manifest, TotalsHaveTheReferenceBits) {
  for (const Expected& row : rows) {
    host::Scene scene;
    std::string error;
    ASSERT_TRUE(host::LoadSceneFile(row.scene, scene, error)) << error;
    const MeasureResult result = testing::MeasureInProcess(scene);
    EXPECT_EQ(result.fault, MeasureFault::none) << row.scene;
    EXPECT_EQ(BitsOf(result.total), row.bits) << row.scene << ": " << result.total;
  }
  // Another build's totals program, given all scenes at once.
  const std::string totals = testing::FromEnvironment("CURVETALLY_TOTALS_COMMAND", "");
  if (totals.empty()) return;
  std::string command = totals;
  for (const Expected& row : rows) command += " " + Quoted(row.scene);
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
  EXPECT_LE(status, 1) << command;  // 1 only tells its two measurements differ
  for (const Expected& row : rows) {
    const std::string file = fs::path(row.scene).filename().string();
    EXPECT_EQ(bits[file], row.bits) << file << " by " << totals;
  }
}

TEST_P(Manifest, HostShowsTheReferenceText) {
  const std::string host = testing::FromEnvironment("CURVETALLY_HOST_COMMAND", Quoted(CURVETALLY_HOST_EXE));
  for (const Expected& row : rows) {
    int status;
    const std::string out = RunCommand(host + " " + Quoted(row.scene), status);
    EXPECT_EQ(status, 0) << row.scene;
    EXPECT_EQ(out, "Total length of curves: " + row.text + "\n") << row.scene;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Manifest, ::testing::Values("corpus", "random"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace curvetally
