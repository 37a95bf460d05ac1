#pragma once
// The primitive operations of the extended format (sign, 15-bit exponent with
// bias 16383, 64-bit significand with explicit leading bit), and the only code
// that knows how an extended value is held.
//
// Two representations exist, chosen at build time:
//   ZEPRA_SOFT_EXTENDED == 0 (default): the x86-64 x87 `long double`; the
//     processor rounds every operation to 64 bits, to nearest, ties to even,
//     provided the arithmetic mode (arithmetic_mode.h) is set.
//   ZEPRA_SOFT_EXTENDED == 1: zepra::soft::Float80, an exact software
//     implementation of the same format (calc/soft_extended.h).
//
// Every primitive returns its result together with the fault it raised, if
// any. A fault is found by testing the operands and the result, never by a
// processor trap:
//   DivisionByZero    a non-zero (or infinite) value divided by zero
//   InvalidOperation  0 / 0, a NaN operand, a whole number out of range
//   Overflow          a result beyond the extended range, or a rounding to
//                     single whose magnitude reaches 2^128
// Underflow and inexact results are not faults. A faulted result must not be
// stored or used; the caller throws instead (extended.h).

#include <cstdint>
#include <optional>

#include "calc/fault.h"

#ifndef ZEPRA_SOFT_EXTENDED
#define ZEPRA_SOFT_EXTENDED 0
#endif

#if ZEPRA_SOFT_EXTENDED
#include "calc/soft_extended.h"
#else
#include <cmath>
#include <cstring>
#include <limits>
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

#if ZEPRA_SOFT_EXTENDED

using Representation = soft::Float80;
#error "the software extended format is not wired in yet"

#else

using Representation = long double;
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the x87 80-bit extended format");

inline Representation fromSingle(float x) { return x; }  // exact

// Rounding to single overflows from 2^128 - 2^103 on: that is halfway between
// the largest single (2^128 - 2^104) and 2^128, and a tie goes to the even
// significand, 2^128.
inline constexpr long double kSingleOverflowThreshold = 0x1.ffffffp127L;

// A non-finite result of + - * is a NaN only after a NaN operand or an
// invalid combination of infinities, and infinite only after an overflow.
inline Checked<Representation> checkedResult(long double result) {
  if (std::isfinite(result)) [[likely]] return {result, std::nullopt};
  return {result, std::isnan(result) ? FaultKind::InvalidOperation : FaultKind::Overflow};
}

inline Checked<Representation> add(long double a, long double b) { return checkedResult(a + b); }
inline Checked<Representation> subtract(long double a, long double b) {
  return checkedResult(a - b);
}
inline Checked<Representation> multiply(long double a, long double b) {
  return checkedResult(a * b);
}

// An infinite quotient with a zero divisor is a division by zero (the
// dividend was not zero, or the quotient would be a NaN); any other infinite
// quotient is an overflow.
inline Checked<Representation> divide(long double a, long double b) {
  const long double result = a / b;
  if (std::isfinite(result)) [[likely]] return {result, std::nullopt};
  if (std::isnan(result)) return {result, FaultKind::InvalidOperation};
  return {result, b == 0 ? FaultKind::DivisionByZero : FaultKind::Overflow};
}

// Rounds to single, to nearest, ties to even, with gradual underflow (the
// processor's store to single does all of it). The range is tested first.
inline Checked<float> toSingle(long double x) {
  if (std::fabs(x) < kSingleOverflowThreshold) [[likely]] return {static_cast<float>(x), std::nullopt};
  return {0.0f, std::isnan(x) ? FaultKind::InvalidOperation : FaultKind::Overflow};
}

inline Checked<Representation> floorWhole(long double x) {
  if (std::isnan(x)) [[unlikely]] return {x, FaultKind::InvalidOperation};
  return {std::floor(x), std::nullopt};
}

// -32768.5 <= x < 32767.5 are the values whose nearest whole number, ties to
// even, is a 16-bit whole number. rint rounds in the current mode: nearest.
inline Checked<std::int16_t> roundToWhole(long double x) {
  if (x >= -32768.5L && x < 32767.5L) [[likely]] {
    return {static_cast<std::int16_t>(std::rint(x)), std::nullopt};
  }
  return {0, FaultKind::InvalidOperation};
}

inline ExtendedBits toBits(long double x) {
  ExtendedBits bits{};
  std::memcpy(&bits.significand, &x, sizeof bits.significand);
  std::memcpy(&bits.signExponent, reinterpret_cast<const unsigned char*>(&x) + 8,
              sizeof bits.signExponent);
  return bits;
}

inline long double fromBits(ExtendedBits bits) {
  long double x = 0;
  std::memcpy(&x, &bits.significand, sizeof bits.significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &bits.signExponent,
              sizeof bits.signExponent);
  return x;
}

#endif

}  // namespace zepra::primitive
