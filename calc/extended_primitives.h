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

#include "calc/soft_extended.h"

namespace zepra::primitive {

using Representation = soft::Float80;

inline std::optional<FaultKind> faultOf(std::uint8_t faults) {
  if (faults == soft::kNoFault) [[likely]]
    return std::nullopt;
  if ((faults & soft::kInvalid) != 0) return FaultKind::InvalidOperation;
  if ((faults & soft::kDivisionByZero) != 0) return FaultKind::DivisionByZero;
  return FaultKind::Overflow;
}

inline bool isFinite(soft::Float80 x) { return (x.signExponent & 0x7FFF) != 0x7FFF; }

inline Representation fromSingle(float x) { return soft::fromSingle(x); }

inline Checked<Representation> checked(const soft::Result& result) {
  return {result.value, faultOf(result.faults)};
}

inline Checked<Representation> add(Representation a, Representation b) {
  return checked(soft::add(a, b));
}
inline Checked<Representation> subtract(Representation a, Representation b) {
  return checked(soft::sub(a, b));
}
inline Checked<Representation> multiply(Representation a, Representation b) {
  return checked(soft::mul(a, b));
}
inline Checked<Representation> divide(Representation a, Representation b) {
  return checked(soft::div(a, b));
}

inline Representation addUntested(Representation a, Representation b) {
  return soft::add(a, b).value;
}
inline Representation subtractUntested(Representation a, Representation b) {
  return soft::sub(a, b).value;
}
inline Representation multiplyUntested(Representation a, Representation b) {
  return soft::mul(a, b).value;
}
inline Representation divideUntested(Representation a, Representation b) {
  return soft::div(a, b).value;
}
// An overflow gives the infinity of x's sign, a NaN a NaN.
inline float toSingleUntested(Representation x) { return soft::toSingle(x).value; }

inline Checked<float> toSingle(Representation x) {
  if (!isFinite(x)) [[unlikely]]
    return {0.0f, FaultKind::InvalidOperation};
  const soft::SingleResult result = soft::toSingle(x);
  if (result.overflow) [[unlikely]]
    return {0.0f, FaultKind::Overflow};
  return {result.value, std::nullopt};
}

inline Checked<Representation> floorWhole(Representation x) {
  if (!isFinite(x)) [[unlikely]]
    return {x, FaultKind::InvalidOperation};
  return {soft::floorWhole(x), std::nullopt};
}

inline Checked<std::int16_t> roundToWhole(Representation x) {
  const soft::WholeResult result = soft::roundToWhole(x);
  if (result.invalid) [[unlikely]]
    return {0, FaultKind::InvalidOperation};
  return {result.value, std::nullopt};
}

inline Checked<std::int16_t> roundSingleToWhole(float x) {
  return primitive::roundToWhole(fromSingle(x));
}

// The nearest whole number of a single, ties to even, as a 32-bit whole
// number; outside the 16-bit range where roundSingleToWhole faults.
inline std::int32_t roundSingleToWholeUntested(float x) {
  const soft::WholeResult result = soft::roundToWhole(fromSingle(x));
  return result.invalid ? std::int32_t{-32769} : result.value;
}

inline ExtendedBits toBits(Representation x) { return {x.significand, x.signExponent}; }
inline Representation fromBits(ExtendedBits bits) { return {bits.significand, bits.signExponent}; }

}  // namespace zepra::primitive

#else

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace zepra::primitive {

using Representation = long double;
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the x87 80-bit extended format");

inline Representation fromSingle(float x) { return x; }  // exact

// Rounding to single overflows from 2^128 - 2^103 on: that is halfway between
// the largest single (2^128 - 2^104) and 2^128, and a tie goes to the even
// significand, 2^128.
inline constexpr long double kSingleOverflowThreshold = 0x1.ffffffp127L;

// Only a non-finite result needs a closer look, so the common path costs one
// test. Finite operands give a NaN only for an invalid combination (0 / 0)
// and an infinity only by overflow, or by a division by zero.
[[gnu::cold]] inline FaultKind faultOfNonFinite(long double a, long double b, long double result,
                                                bool division) {
  if (!std::isfinite(a) || !std::isfinite(b) || std::isnan(result)) {
    return FaultKind::InvalidOperation;
  }
  return division && b == 0 ? FaultKind::DivisionByZero : FaultKind::Overflow;
}

// One compare: a NaN fails it too.
inline bool isFinite(long double x) {
  return std::fabs(x) < std::numeric_limits<long double>::infinity();
}

inline Checked<Representation> add(long double a, long double b) {
  const long double result = a + b;
  if (isFinite(result)) [[likely]]
    return {result, std::nullopt};
  return {result, faultOfNonFinite(a, b, result, false)};
}
inline Checked<Representation> subtract(long double a, long double b) {
  const long double result = a - b;
  if (isFinite(result)) [[likely]]
    return {result, std::nullopt};
  return {result, faultOfNonFinite(a, b, result, false)};
}
inline Checked<Representation> multiply(long double a, long double b) {
  const long double result = a * b;
  if (isFinite(result)) [[likely]]
    return {result, std::nullopt};
  return {result, faultOfNonFinite(a, b, result, false)};
}
// The divisor is tested too: a finite value divided by an infinity is 0.
inline Checked<Representation> divide(long double a, long double b) {
  const long double result = a / b;
  if (isFinite(result) && isFinite(b)) [[likely]]
    return {result, std::nullopt};
  return {result, faultOfNonFinite(a, b, result, true)};
}

inline Representation addUntested(long double a, long double b) { return a + b; }
inline Representation subtractUntested(long double a, long double b) { return a - b; }
inline Representation multiplyUntested(long double a, long double b) { return a * b; }
inline Representation divideUntested(long double a, long double b) { return a / b; }
// The processor's store to single: an overflow gives the infinity of x's
// sign, a NaN a NaN.
inline float toSingleUntested(long double x) { return static_cast<float>(x); }

// Rounds to single, to nearest, ties to even, with gradual underflow (the
// processor's store to single does all of it). The range is tested first.
inline Checked<float> toSingle(long double x) {
  if (std::fabs(x) < kSingleOverflowThreshold) [[likely]]
    return {static_cast<float>(x), std::nullopt};
  return {0.0f, std::isfinite(x) ? FaultKind::Overflow : FaultKind::InvalidOperation};
}

inline Checked<Representation> floorWhole(long double x) {
  if (!std::isfinite(x)) [[unlikely]]
    return {x, FaultKind::InvalidOperation};
  return {std::floor(x), std::nullopt};
}

// -32768.5 <= x < 32767.5 are the values whose nearest whole number, ties to
// even, is a 16-bit whole number. rint rounds in the current mode: nearest.
// The whole number passes through a single, exactly: converting it from the
// extended format directly would truncate, which costs two loads of the
// control word around the store.
inline Checked<std::int16_t> roundToWhole(long double x) {
  if (x >= -32768.5L && x < 32767.5L) [[likely]] {
    return {static_cast<std::int16_t>(static_cast<float>(std::rint(x))), std::nullopt};
  }
  return {0, FaultKind::InvalidOperation};
}

// The same for a single, in the SSE unit: its conversion rounds in the
// current mode too (nearest), so one instruction does it.
inline Checked<std::int16_t> roundSingleToWhole(float x) {
  if (x >= -32768.5f && x < 32767.5f) [[likely]] {
    return {static_cast<std::int16_t>(_mm_cvtss_si32(_mm_set_ss(x))), std::nullopt};
  }
  return {0, FaultKind::InvalidOperation};
}

// The same conversion untested: any single outside the 16-bit range, a NaN
// or an infinity converts to a 32-bit whole number outside it (the ones too
// large for 32 bits, the NaNs and the infinities to -2^31).
inline std::int32_t roundSingleToWholeUntested(float x) { return _mm_cvtss_si32(_mm_set_ss(x)); }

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

}  // namespace zepra::primitive

#endif
