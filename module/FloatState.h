// The floating-point state the command measures and formats under, whatever
// its caller keeps: SSE rounding to nearest, no flush-to-zero, no
// denormals-are-zero, every exception masked (MXCSR 0x1F80, the state every
// program starts in, under which the totals are checked bit for bit); in the
// 32-bit build also the x87 unit, which only the C and C++ runtimes use
// there, at 64-bit precision, rounding to nearest, every exception masked
// (0x037F: what the tests' Windows hosts, mingw-w64 programs whose start-up
// resets the unit, hand the DLL under Wine, and so the state the runtimes'
// code is tested in; Windows starts a thread at 53-bit precision, 0x027F,
// and some 3D hosts leave it at single precision). Without it a host left
// rounding toward zero would get another total, and a finite one for a
// curve whose total overflows.
#pragma once

#include <cstdint>

#if !defined(__i386__) && !defined(__x86_64__)
#include <cfenv>
#endif

namespace curvetally {

// The caller's state as the command found it: given back as it was, its
// exception flags included.
struct CallerFloatState {
#if defined(__i386__) || defined(__x86_64__)
  std::uint32_t mxcsr;
#if defined(__i386__)
  std::uint8_t x87Environment[28];  // as fnstenv stores it: control, status and tag words, last instruction
#endif
#else
  std::fenv_t environment;
#endif
};

// Saves the caller's state and sets the command's.
CallerFloatState EnterCommandFloatState();
// Gives the caller its own state back.
void LeaveCommandFloatState(const CallerFloatState& caller);

// The command's state for the life of one object, from its construction.
struct CommandFloatScope {
  CallerFloatState caller = EnterCommandFloatState();

  CommandFloatScope() = default;
  CommandFloatScope(const CommandFloatScope&) = delete;
  CommandFloatScope& operator=(const CommandFloatScope&) = delete;
  ~CommandFloatScope() { LeaveCommandFloatState(caller); }
};

}  // namespace curvetally
