#pragma once
// The extended primitives (extended_primitives.h) on the x86 processor's
// `long double`, the x87 80-bit extended format. The processor rounds every
// operation to 64 bits, to nearest, ties to even, once the arithmetic mode
// (arithmetic_mode.h) is set; faults are found by testing results, since
// every exception stays masked.

#if !defined(__x86_64__) && !defined(__i386__)
#error "the x87 extended format needs an x86 processor: build with ZEPRA_SOFT_EXTENDED=1"
#endif

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "calc/extended_primitives.h"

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
