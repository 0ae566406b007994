#include "module/FloatState.h"

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace curvetally {
namespace {

#if defined(__i386__) || defined(__x86_64__)
// Round to nearest, every exception masked, no flag raised; bit 15
// (flush-to-zero) and bit 6 (denormals-are-zero) clear.
// Same with `0x1F81`: bit 0 is the invalid-operation flag, a sticky status
// bit: it changes no result, nothing of the command reads it, and the
// caller's own flags are put back on return.
constexpr unsigned kCommandMxcsr = 0x1F80;
#endif
#if defined(__i386__)
// Every exception masked, 64-bit precision (bits 8 and 9), round to nearest
// (bits 10 and 11 clear): the state fninit sets.
constexpr std::uint16_t kCommandX87Control = 0x037F;
#endif

}  // namespace

// Both are called, not inlined, where the activation begins and ends, so no
// arithmetic of the command is moved across them.
CallerFloatState EnterCommandFloatState() {
  CallerFloatState caller;
#if defined(__i386__) || defined(__x86_64__)
  caller.mxcsr = _mm_getcsr();
  _mm_setcsr(kCommandMxcsr);
#if defined(__i386__)
  // fnstenv also masks every x87 exception, so a flag the caller left
  // pending under an unmasked exception does not fault here.
  __asm__ volatile("fnstenv %0" : "=m"(caller.x87Environment) : : "memory");
  __asm__ volatile("fldcw %0" : : "m"(kCommandX87Control) : "memory");
#endif
#else
  std::fegetenv(&caller.environment);
  std::fesetenv(FE_DFL_ENV);
#endif
  return caller;
}

void LeaveCommandFloatState(const CallerFloatState& caller) {
#if defined(__i386__) || defined(__x86_64__)
#if defined(__i386__)
  __asm__ volatile("fldenv %0" : : "m"(caller.x87Environment) : "memory");
#endif
  _mm_setcsr(caller.mxcsr);
#else
  std::fesetenv(&caller.environment);
#endif
}

}  // namespace curvetally
