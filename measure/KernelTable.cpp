// Which batch kernel runs: chosen from the processor's feature words and the
// register state its operating system has enabled, so one build serves every
// processor and system, and nothing is timed at load.
#include "measure/Kernels.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace curvetally {

// The entry points, each in a source of its own compiled for its
// instruction set (measure/CMakeLists.txt), and reached only through the table.
void MeasureBatchScalar(SegmentBatch& batch, const WeightTable& weights);
#if defined(CURVETALLY_VECTOR_KERNELS)
void MeasureBatchSse2(SegmentBatch& batch, const WeightTable& weights);
void MeasureBatchAvx2(SegmentBatch& batch, const WeightTable& weights);
void MeasureBatchAvx512(SegmentBatch& batch, const WeightTable& weights);
#endif

namespace {

// CPUID leaf 1, EDX.
constexpr std::uint32_t kMmx = 1u << 23;
constexpr std::uint32_t kSse = 1u << 25;
constexpr std::uint32_t kSse2 = 1u << 26;
// CPUID leaf 1, ECX.
constexpr std::uint32_t kSse3 = 1u << 0;
constexpr std::uint32_t kSsse3 = 1u << 9;
constexpr std::uint32_t kSse41 = 1u << 19;
constexpr std::uint32_t kSse42 = 1u << 20;
constexpr std::uint32_t kPopcnt = 1u << 23;
constexpr std::uint32_t kOsxsave = 1u << 27;
constexpr std::uint32_t kAvx = 1u << 28;
// CPUID leaf 7, EBX.
constexpr std::uint32_t kAvx2 = 1u << 5;
constexpr std::uint32_t kAvx512f = 1u << 16;
// XCR0: the state the system saves, so that a thread may use the registers.
constexpr std::uint32_t kSseState = 1u << 1;
constexpr std::uint32_t kYmmState = 1u << 2;
constexpr std::uint32_t kOpmaskState = 1u << 5;
constexpr std::uint32_t kZmmHigh256State = 1u << 6;  // the upper halves of zmm0-15
constexpr std::uint32_t kHigh16ZmmState = 1u << 7;   // zmm16-31

// What each kernel's compile flag lets the compiler use (CMakeLists.txt:
// -msse2, -mavx2, -mavx512f; gcc -mavx2 -dM -E lists MMX to SSE4.2, POPCNT,
// AVX, XSAVE and AVX2), and the state its registers need. XSAVE itself is
// used only through its intrinsics, which no kernel calls; OSXSAVE implies it.
constexpr CpuFeatureWords kSse2Needs = {0, kMmx | kSse | kSse2, 0, 0};
constexpr CpuFeatureWords kAvx2Needs = {kSse3 | kSsse3 | kSse41 | kSse42 | kPopcnt | kAvx | kOsxsave,
                                        kMmx | kSse | kSse2, kAvx2, kSseState | kYmmState};
constexpr CpuFeatureWords kAvx512Needs = {kAvx2Needs.leaf1Ecx, kAvx2Needs.leaf1Edx, kAvx2Needs.leaf7Ebx | kAvx512f,
                                          kAvx2Needs.xcr0 | kOpmaskState | kZmmHigh256State | kHigh16ZmmState};

// The order is chosen for the 32-bit DLL, the file users install, from
// paired benchmark runs (bench/README.md). Every kernel gives the same bits:
// the order changes speed only.
constexpr KernelRow kKernels[] = {
#if defined(CURVETALLY_VECTOR_KERNELS)
    {"avx512", "avx512f", kAvx512Needs, MeasureBatchAvx512},
    {"avx2", "avx2", kAvx2Needs, MeasureBatchAvx2},
    {"sse2", "sse2", kSse2Needs, MeasureBatchSse2},
#endif
    {"scalar", "", {}, MeasureBatchScalar},
};

constexpr bool Meets(const CpuFeatureWords& words, const CpuFeatureWords& needs) {
  return (words.leaf1Ecx & needs.leaf1Ecx) == needs.leaf1Ecx && (words.leaf1Edx & needs.leaf1Edx) == needs.leaf1Edx &&
         (words.leaf7Ebx & needs.leaf7Ebx) == needs.leaf7Ebx && (words.xcr0 & needs.xcr0) == needs.xcr0;
}
// The choice ends at the last row: words of every bit zero meet it (not
// the defaults, which a change could set).
static_assert(Meets(CpuFeatureWords{0, 0, 0, 0}, kKernels[std::size(kKernels) - 1].needs),
              "the last row must need nothing");

CpuFeatureWords ReadFeatureWords() {
  CpuFeatureWords words;
#if defined(__i386__) || defined(__x86_64__)
  // Each read only where the processor has the leaf (and CPUID at all).
  unsigned a, b, c, d;
  if (__get_cpuid(1, &a, &b, &c, &d) != 0) {
    words.leaf1Ecx = c;
    words.leaf1Edx = d;
  }
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) words.leaf7Ebx = b;
  // xgetbv faults unless the system has turned XSAVE on. XCR0's high half
  // names no state a kernel needs.
  if ((words.leaf1Ecx & kOsxsave) != 0) {
    unsigned high;
    __asm__ volatile("xgetbv" : "=a"(words.xcr0), "=d"(high) : "c"(0));
  }
#endif
  return words;
}

}  // namespace

std::span<const KernelRow> Kernels() { return kKernels; }

const KernelRow& KernelRowFor(const CpuFeatureWords& words) {
  const KernelRow* row = kKernels;
  while (!Meets(words, row->needs)) ++row;
  return *row;
}

const CpuFeatureWords& ThisMachine() {
  static const CpuFeatureWords words = ReadFeatureWords();
  return words;
}

BatchKernel KernelFor(const KernelRow& row) { return Meets(ThisMachine(), row.needs) ? row.kernel : nullptr; }

BatchKernel ChosenKernel() {
  static const BatchKernel chosen = KernelRowFor(ThisMachine()).kernel;
  return chosen;
}

}  // namespace curvetally
