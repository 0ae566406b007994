// How the host reads scene files: the number reader's own table, line ends
// split between the blocks a file is read in, files it cannot read. The
// grammar itself is one table, SceneGrammar.h.
#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/Scene.h"
#include "tests/support/ShownNames.h"

namespace curvetally::host {
namespace {

using namespace std::literals;

// The exact decimal of (2k + 1) * 2^-1075, the point halfway between the
// subnormal doubles k * 2^-1074 and (k + 1) * 2^-1074: (2k + 1) * 5^1075,
// then "e-1075". About 760 digits.
std::string Halfway(std::uint64_t k) {
  std::vector<std::uint32_t> digits;  // little-endian, base 10
  for (std::uint64_t n = 2 * k + 1; n != 0; n /= 10) digits.push_back(static_cast<std::uint32_t>(n % 10));
  for (int i = 0; i < 1075; ++i) {
    std::uint32_t carry = 0;
    for (std::uint32_t& d : digits) {
      d = d * 5 + carry;
      carry = d / 10;
      d %= 10;
    }
    for (; carry != 0; carry /= 10) digits.push_back(carry % 10);
  }
  std::string text;
  for (auto d = digits.rbegin(); d != digits.rend(); ++d) text += static_cast<char>('0' + *d);
  return text + "e-1075";
}

// Correctly rounded, in strtod's syntax in the C locale.
TEST(Scene, ReadsNumbersAsStrtodDoesInTheCLocale) {
  const std::string zeros(400, '0');
  const struct {
    std::string token;
    double value;
  } cases[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"+1.5", 1.5},
      {"1e308", 1e308},
      {"1e999", HUGE_VAL},
      {"-1e999", -HUGE_VAL},
      {"1e-999", 0.0},
      {"0." + zeros + "1", 0.0},         // underflows with no exponent
      {"1" + zeros + "e-10", HUGE_VAL},  // overflows, whatever the exponent's sign
      {"-0." + zeros + "1e300", -1e-101},
      {"0x1p-1074", 0x1p-1074},
      {"0x1.8p-1074", 0x1p-1073},  // a tie, to even
      // Beyond the range: to an infinity or a zero, by the value, in either spelling.
      {"1000e306", HUGE_VAL},
      {"0.001e-322", 0.0},
      {"1e99999999999999999999999", HUGE_VAL},
      {"-1e-99999999999999999999999", -0.0},
      {"0e99999", 0.0},
      {"0x1p1024", HUGE_VAL},
      {"-0x10000p1010", -HUGE_VAL},
      {"0x0.0001p-1065", 0.0},
      {"0x1" + zeros + "p-401", HUGE_VAL},  // 16^400 * 2^-401 = 2^1199
      {"0x0." + zeros + "1p401", 0.0},      // 16^-401 * 2^401 = 2^-1203
      {"0x1p-1075", 0.0},                   // a tie between 0 and the least subnormal, to even
      // Exact ties between subnormals, each to the even neighbour: k + 1/2
      // least subnormals rounds up for odd k and down for even k.
      {Halfway(1), 0x1p-1073},
      {Halfway(2), 0x1p-1073},
      {Halfway(3), 0x1p-1072},
      {Halfway((1u << 20) - 1), 0x1p-1054},
      {Halfway((std::uint64_t{1} << 50) - 1), 0x1p-1024},
      {Halfway((std::uint64_t{1} << 52) - 1), 0x1p-1022},  // up to the least normal double
      {"-0X1.fp3", -15.5},
      {"0xA.8", 10.5},  // hexadecimal without an exponent
      {"INF", HUGE_VAL},
      {"-Infinity", -HUGE_VAL},
      {".5", 0.5},
      {"5.", 5.0},
      {"1000000000.000001", 1000000000.000001},
  };
  for (const auto& c : cases) {
    double value = 12345;
    ASSERT_TRUE(ParseDouble(c.token, value)) << c.token;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(c.value)) << c.token;
  }
  // strtod reads only a part of these (0xinf is the number 0 and "xinf").
  for (const char* bad : {"",      "-",       "1,5",     "1.5.2",    "0x",     "--1",    "+-1",  "-+1",
                          "0x-1",  "0x+1",    "1e",      "0x1p",     "abc",    "1 ",     " 1",   "0xinf",
                          "0xnan", "infinit", "nan(",    "0x.",      ".",      "0x1p+-5", "0x1p-+5", "0x1p--5",
                          "1e+-5", "1e-+5",   "0x1p+",   "0x1p5x",   "1e5.0"}) {
    double value;
    EXPECT_FALSE(ParseDouble(bad, value)) << bad;
  }
}

// Every token of the shared list reads as the C library's strtod reads it in
// the C locale, also while the process runs in a comma locale.
TEST(Scene, ReadsEachListedNumberAsStrtod) {
  std::ifstream file(CURVETALLY_SOURCE_DIR "/tests/host/numbers.txt", std::ios::binary);
  ASSERT_TRUE(file);
  struct Expected {
    std::string token;
    bool whole;
    std::uint64_t bits;
  };
  std::vector<Expected> expected;
  std::string token;
  while (std::getline(file, token)) {
    if (token.empty() || token[0] == '#') continue;
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);  // the test runs in the C locale
    expected.push_back({token, end == token.c_str() + token.size(), std::bit_cast<std::uint64_t>(value)});
  }
  ASSERT_GE(expected.size(), 60u);
  const std::string before = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    if (std::setlocale(LC_ALL, locale) == nullptr) continue;  // the test command generates de_DE
    for (const Expected& e : expected) {
      double value = 12345;
      const bool read = ParseDouble(e.token, value);
      EXPECT_EQ(read, e.whole) << e.token << " in " << locale;
      if (read && e.whole) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), e.bits) << e.token << " in " << locale;
      }
    }
  }
  std::setlocale(LC_ALL, before.c_str());
}

// A file is read in blocks of 64 KiB: a CRLF split between two blocks is one
// line end, a CR ending a block is one, and so is an LF starting one.
TEST(Scene, LineEndsSplitBetweenBlocksAreRead) {
  const std::size_t block = 65536;
  const struct {
    std::string end;  // placed to start at the last byte of the first block
    long badLine;     // the line of "bogus" after it
  } cases[] = {{"\r\n", 2}, {"\r\r", 3}, {"\n\r", 3}, {"\r", 2}, {"\n", 2}};
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("curvetally-line-ends-" + std::to_string(::getpid()) + ".scene");
  for (const auto& c : cases) {
    std::string text = "#" + std::string(block - 2, 'x') + c.end + "bogus\n";
    std::ofstream(file, std::ios::binary) << text;
    Scene scene;
    std::string error;
    EXPECT_FALSE(LoadSceneFile(file.string(), scene, error));
    EXPECT_EQ(error, testing::ShownName(file.string()) + ":" + std::to_string(c.badLine) + ": unknown statement 'bogus'")
        << c.badLine;
  }
  std::filesystem::remove(file);
}

TEST(Scene, UnreadableFilesAreNamed) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {"/nonexistent/x.scene", "/nonexistent/x.scene: cannot read: "s + std::strerror(ENOENT)},
      {folder, testing::ShownName(folder) + ": cannot read: not a regular file"},
      {"/dev/null", "/dev/null: cannot read: not a regular file"},
      // A regular file whose first read fails: no partial scene.
      {"/proc/self/mem", "/proc/self/mem: cannot read: "s + std::strerror(EIO)},
  };
  for (const auto& c : cases) {
    Scene scene;
    std::string error;
    EXPECT_FALSE(LoadSceneFile(c.path, scene, error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace curvetally::host
