#pragma once
// The primitive operations of the extended format (sign, 15-bit exponent with
// bias 16383, 64-bit significand with explicit leading bit), and the only code
// that knows how an extended value is held. The build chooses one of two
// representations, each in its own file with the same operations:
//   x87_primitives.h   the x86 processor's `long double` (the default build);
//   soft_primitives.h  zepra::soft::Float80, integer arithmetic only
//                      (ZEPRA_SOFT_EXTENDED=1: the soft, aarch64 and
//                      WebAssembly builds).
// Both give the same value and the same fault for every operation, bit for bit.
//
// Every primitive returns its result together with the fault it raised, if
// any. A fault is found by testing the operands and the result, never by a
// processor trap:
//   DivisionByZero    a finite non-zero value divided by zero
//   InvalidOperation  0 / 0, an infinite or NaN operand (neither is ever
//                     stored, so only a NaN or infinite single can bring
//                     one), a whole number out of range
//   Overflow          a result beyond the extended range, or a rounding to
//                     single whose magnitude reaches 2^128
// Underflow and inexact results are not faults. A faulted result must not be
// stored or used; the caller throws instead (extended.h).
//
// The *Untested operations do no test. Either the caller has proven that the
// operands are finite and that the rounded result stays below 2^16384, or it
// tests the final results instead: an untested fault leaves an infinity (an
// overflow, a division by zero) or a NaN (an invalid operation) in the
// result, which every later operation carries on except a division by it;
// an untested whole number out of the 16-bit range stays out of it.
//
// The operations, for a Representation x, y and a single f:
//   fromSingle(f)                          exact
//   add, subtract, multiply, divide        Checked<Representation>, and each
//                                          *Untested giving the value alone
//   toSingle(x), toSingleUntested(x)       nearest even, gradual underflow
//   floorWhole(x)                          exact, no range limit
//   roundToWhole(x), roundSingleToWhole(f) 16-bit, nearest even
//   roundSingleToWholeUntested(f)          32-bit, outside 16 bits where
//                                          roundSingleToWhole faults
//   toBits(x), fromBits(bits)              the x87 memory layout

#include <cstdint>
#include <optional>

#include "calc/fault.h"

#ifndef ZEPRA_SOFT_EXTENDED
#define ZEPRA_SOFT_EXTENDED 0
#endif

namespace zepra::primitive {

// An extended value in the x87 memory layout: the 64-bit significand with its
// explicit leading bit, then the sign bit and the 15-bit biased exponent.
struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t signExponent;
  friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

template <class Value>
struct Checked {
  Value value;
  std::optional<FaultKind> fault;
};

}  // namespace zepra::primitive

#if ZEPRA_SOFT_EXTENDED
#include "calc/soft_primitives.h"  // IWYU pragma: export
#else
#include "calc/x87_primitives.h"  // IWYU pragma: export
#endif
