// The kernel choice: fed the processor's and the system's feature words, it
// must give each kernel exactly when every instruction set its source is
// compiled for is reported and the system saves its registers' state, and
// the widest such of AVX-512, AVX2, SSE2 and scalar; and on this machine it
// must agree with the processor as Linux describes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "measure/Kernels.h"

namespace curvetally {
namespace {

// ---- The choice, fed its words ----

struct NeededBit {
  const char* what;
  std::uint32_t CpuFeatureWords::*word;
  int bit;
  const char* without;  // the kernel run where every other bit of every word is set
};

// Every bit a kernel needs: what -msse2, -mavx2 and -mavx512f let the
// compiler use, and the state the system must save for the wider registers.
const NeededBit kNeededBits[] = {
    {"MMX", &CpuFeatureWords::leaf1Edx, 23, "scalar"},
    {"SSE", &CpuFeatureWords::leaf1Edx, 25, "scalar"},
    {"SSE2, as on a 32-bit processor before it", &CpuFeatureWords::leaf1Edx, 26, "scalar"},
    {"SSE3", &CpuFeatureWords::leaf1Ecx, 0, "sse2"},
    {"SSSE3", &CpuFeatureWords::leaf1Ecx, 9, "sse2"},
    {"SSE4.1", &CpuFeatureWords::leaf1Ecx, 19, "sse2"},
    {"SSE4.2", &CpuFeatureWords::leaf1Ecx, 20, "sse2"},
    {"POPCNT", &CpuFeatureWords::leaf1Ecx, 23, "sse2"},
    {"OSXSAVE: the system has not turned XSAVE on", &CpuFeatureWords::leaf1Ecx, 27, "sse2"},
    {"AVX", &CpuFeatureWords::leaf1Ecx, 28, "sse2"},
    {"AVX2", &CpuFeatureWords::leaf7Ebx, 5, "sse2"},
    {"AVX-512F", &CpuFeatureWords::leaf7Ebx, 16, "avx2"},
    {"XCR0 SSE state", &CpuFeatureWords::xcr0, 1, "sse2"},
    {"XCR0 YMM state", &CpuFeatureWords::xcr0, 2, "sse2"},
    {"XCR0 opmask state", &CpuFeatureWords::xcr0, 5, "avx2"},
    {"XCR0 ZMM_Hi256 state", &CpuFeatureWords::xcr0, 6, "avx2"},
    {"XCR0 Hi16_ZMM state", &CpuFeatureWords::xcr0, 7, "avx2"},
};

// Narrowest first.
const char* const kOrder[] = {"scalar", "sse2", "avx2", "avx512"};

int Rank(const std::string& kernel) {
  for (int k = 0; k < 4; ++k) {
    if (kernel == kOrder[k]) return k;
  }
  ADD_FAILURE() << "no kernel " << kernel;
  return -1;
}

CpuFeatureWords Set(CpuFeatureWords words, const NeededBit& b, bool on) {
  const std::uint32_t mask = std::uint32_t{1} << b.bit;
  std::uint32_t& word = words.*b.word;
  word = on ? word | mask : word & ~mask;
  return words;
}

const CpuFeatureWords kEverything = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

// Exactly the bits `kernel` needs: those whose loss leaves a narrower one.
CpuFeatureWords NeedsOf(const std::string& kernel) {
  CpuFeatureWords words{};
  for (const NeededBit& b : kNeededBits) {
    if (Rank(b.without) < Rank(kernel)) words = Set(words, b, true);
  }
  return words;
}

std::string Chosen(const CpuFeatureWords& words) { return KernelRowFor(words).name; }

bool BuildHoldsTheVectorKernels() {
#if defined(__i386__) || defined(__x86_64__)
  return true;
#else
  return false;
#endif
}

TEST(KernelChoice, EveryBitOrNone) {
  if (!BuildHoldsTheVectorKernels()) GTEST_SKIP() << "this build holds the scalar kernel alone";
  EXPECT_EQ(Chosen(kEverything), "avx512");
  EXPECT_EQ(Chosen({}), "scalar");
  // Every word zero, as ThisMachine gives on other processors: the scalar
  // row needs not even the bits every x86 processor reports.
  EXPECT_EQ(Chosen({0, 0, 0, 0}), "scalar");
}

TEST(KernelChoice, EachNeededBitMissingFromEverything) {
  if (!BuildHoldsTheVectorKernels()) GTEST_SKIP() << "this build holds the scalar kernel alone";
  for (const NeededBit& b : kNeededBits) EXPECT_EQ(Chosen(Set(kEverything, b, false)), b.without) << b.what;
}

// Each kernel's needs and nothing more choose it; less by any one bit
// chooses the kernel that bit's loss leaves.
TEST(KernelChoice, EachKernelsNeedsExactly) {
  if (!BuildHoldsTheVectorKernels()) GTEST_SKIP() << "this build holds the scalar kernel alone";
  for (const char* kernel : kOrder) {
    const CpuFeatureWords needs = NeedsOf(kernel);
    EXPECT_EQ(Chosen(needs), kernel) << "given exactly what " << kernel << " needs";
    for (const NeededBit& b : kNeededBits) {
      if (Rank(b.without) >= Rank(kernel)) continue;
      EXPECT_EQ(Chosen(Set(needs, b, false)), b.without) << kernel << "'s needs without " << b.what;
    }
  }
}

struct Machine {
  const char* name;
  CpuFeatureWords words;
  const char* kernel;
};

// Whole words as processors and systems give them.
const Machine kMachines[] = {
    {"an AMD EPYC Zen 5 under Linux", {0xFFFA3203u, 0x178BFBFDu, 0xF1BF07ABu, 0xE7}, "avx512"},
    {"the same, its system saving no AVX-512 state", {0xFFFA3203u, 0x178BFBFDu, 0xF1BF07ABu, 0x7}, "avx2"},
    {"the same, its system saving no YMM state", {0xFFFA3203u, 0x178BFBFDu, 0xF1BF07ABu, 0x3}, "sse2"},
    {"the same with XSAVE off, whatever XCR0 would hold", {0xF7FA3203u, 0x178BFBFDu, 0xF1BF07ABu, 0xE7}, "sse2"},
    {"qemu-x86_64 -cpu Haswell", {0xFED83203u, 0x078BFBFDu, 0x000003A9u, 0x7}, "avx2"},
    {"qemu-x86_64 -cpu Haswell,-xsave", {0xF2D83203u, 0x078BFBFDu, 0x000003A9u, 0}, "sse2"},
    {"qemu-x86_64 -cpu Nehalem", {0x80982201u, 0x078BFBFDu, 0, 0}, "sse2"},
    {"a Pentium III: SSE, no SSE2", {0, 0x0383FBFFu, 0, 0}, "scalar"},
};

TEST(KernelChoice, Machines) {
  if (!BuildHoldsTheVectorKernels()) GTEST_SKIP() << "this build holds the scalar kernel alone";
  for (const Machine& m : kMachines) EXPECT_EQ(Chosen(m.words), m.kernel) << m.name;
}

// ---- This machine, as Linux describes it ----

// The flags of the first processor listed; empty where there is no such line.
std::set<std::string> CpuFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0 || line.find(':') == std::string::npos) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string flag; words >> flag;) flags.insert(flag);
    return flags;
  }
  return {};
}

// Each kernel's instruction sets as /proc/cpuinfo names them. Linux lists
// the wider ones only where it saves their registers' state.
const std::vector<std::string>& CpuinfoNeeds(const std::string& kernel) {
  static const std::vector<std::string> kSse2 = {"mmx", "sse", "sse2"};
  static const std::vector<std::string> kAvx2 = {"mmx",    "sse",    "sse2",   "pni", "ssse3",
                                                 "sse4_1", "sse4_2", "popcnt", "avx", "avx2"};
  static const std::vector<std::string> kAvx512 = {"mmx",    "sse",    "sse2", "pni",  "ssse3",  "sse4_1",
                                                   "sse4_2", "popcnt", "avx",  "avx2", "avx512f"};
  static const std::vector<std::string> kNone;
  return kernel == "avx512" ? kAvx512 : kernel == "avx2" ? kAvx2 : kernel == "sse2" ? kSse2 : kNone;
}

bool Listed(const std::set<std::string>& flags, const std::string& kernel) {
  for (const std::string& flag : CpuinfoNeeds(kernel)) {
    if (flags.count(flag) == 0) return false;
  }
  return true;
}

TEST(KernelTable, OffersWhatTheProcessorHas) {
  for (const KernelRow& row : Kernels()) {
    EXPECT_NE(row.kernel, nullptr) << row.name;
    const std::vector<std::string> needs = CpuinfoNeeds(row.name);
    EXPECT_EQ(row.feature, needs.empty() ? "" : needs.back()) << row.name << " names its widest instruction set";
  }
  const std::set<std::string> flags = CpuFlags();
  if (flags.empty()) GTEST_SKIP() << "no x86 flags line in /proc/cpuinfo";
  for (const KernelRow& row : Kernels()) EXPECT_EQ(KernelFor(row) != nullptr, Listed(flags, row.name)) << row.name;
}

TEST(KernelTable, TheCommandRunsTheWidestOffered) {
  const std::set<std::string> flags = CpuFlags();
  if (flags.empty()) GTEST_SKIP() << "no x86 flags line in /proc/cpuinfo";
  const std::string expected = Listed(flags, "avx512") ? "avx512"
                               : Listed(flags, "avx2") ? "avx2"
                               : Listed(flags, "sse2") ? "sse2"
                                                       : "scalar";
  std::string chosen = "none";
  for (const KernelRow& row : Kernels()) {
    if (row.kernel == ChosenKernel()) chosen = row.name;
  }
  EXPECT_EQ(chosen, expected);
  EXPECT_EQ(KernelRowFor(ThisMachine()).name, expected);
}

}  // namespace
}  // namespace curvetally
