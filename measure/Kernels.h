// The batch kernels: one per instruction set, all giving the same bits, in
// one table that also says which one the command runs.
#pragma once

#include <cstdint>
#include <span>

#include "measure/SegmentBatch.h"
#include "measure/Vec3.h"
#include "measure/WeightTable.h"

namespace curvetally {

// Fills length[0 .. count - 1]; lanes past count may be computed too and
// are ignored.
using BatchKernel = void (*)(SegmentBatch& batch, const WeightTable& weights);

// What the choice reads: the instruction sets the processor reports
// (CPUID), and the register state the operating system saves and restores
// for each thread (XCR0), without which a wider register's instructions
// fault. As a kernel's needs, the bits that must all be set.
struct CpuFeatureWords {
  std::uint32_t leaf1Ecx = 0;  // CPUID leaf 1, ECX: SSE3 to SSE4.2, POPCNT, AVX; bit 27 (OSXSAVE) the system's XSAVE on
  std::uint32_t leaf1Edx = 0;  // CPUID leaf 1, EDX: MMX, SSE, SSE2
  std::uint32_t leaf7Ebx = 0;  // CPUID leaf 7 subleaf 0, EBX: AVX2, AVX-512F
  std::uint32_t xcr0 = 0;      // XCR0's low half: bit 1 SSE, 2 YMM, 5 opmask, 6 and 7 ZMM state; read where OSXSAVE is set
};

// One instruction set's kernel.
struct KernelRow {
  const char* name;       // what tests, tools and benchmarks print
  const char* feature;    // its widest instruction set, as /proc/cpuinfo names it; empty: every processor
  CpuFeatureWords needs;  // every instruction set its source is compiled for, and the state its registers need
  BatchKernel kernel;
};

// Every kernel this build holds, in the order the command tries them.
std::span<const KernelRow> Kernels();

// The row the command runs where the processor and its system give `words`:
// the first in Kernels() whose needs they all meet (the scalar row needs
// nothing).
const KernelRow& KernelRowFor(const CpuFeatureWords& words);
// This processor's and system's words, read once: XCR0 only where OSXSAVE
// says the instruction that reads it is enabled. All zero on other processors.
const CpuFeatureWords& ThisMachine();

// The row's kernel, or null when this machine does not meet its needs.
BatchKernel KernelFor(const KernelRow& row);
// The kernel the command runs: KernelRowFor(ThisMachine()). Nothing is timed.
BatchKernel ChosenKernel();

// One segment in the scalar order, with the wide-range distance where the
// plain sum of squares overflows: what every lane must equal.
double SegmentLengthScalar(const Vec3& p0, const Vec3& p1, const Vec3& t0, const Vec3& t1, const WeightTable& weights);

}  // namespace curvetally
