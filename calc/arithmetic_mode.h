#pragma once
// The arithmetic mode of the processor, set once at start-up before the first
// calculation: the x87 unit rounds every result to the 64-bit significand of
// the extended format, to nearest with ties to even, and the SSE unit (singles)
// rounds to nearest too. No exception trap is enabled: the extended operations
// detect every fault by testing operands and results (x87_primitives.h),
// so underflow and inexact results pass silently. Where there is no x87 unit
// the extended format is the software one (soft_primitives.h), which needs
// no mode: only the rounding to nearest is set there.

namespace zepra {

// x87 precision control 64 bits, rounding control to nearest, every exception
// masked; fesetround(FE_TONEAREST) for the rest of the floating-point state.
void setArithmeticMode();

}  // namespace zepra
