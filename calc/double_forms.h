#pragma once
// The operations of a turn search's pass in double arithmetic, giving the
// very single the extended evaluation gives, or saying where they cannot.
// Where the extended format is in software, each replaces several of its
// operations with a few of the processor's.
//
// They rest on this: an exact result is the same number in every format
// wide enough to hold it, a double converts to the nearest single, ties to
// even, as toSingle rounds an extended value, and two values round to the
// same single unless a point halfway between two singles lies between them.

#include <cmath>
#include <cstdint>
#include <optional>

#include "calc/bit_cast.h"
#include "calc/coil.h"

namespace zepra::double_forms {

// toSingle(((high - low) * 0.5) + low), the turn search's midpoint, for
// 1 <= low <= high <= 16384; nothing for other bounds.
//
// Both bounds are multiples of 2^-23 (a single of 1 or more has no finer
// bit), so high - low is a multiple of 2^-23 below 2^14, 37 bits; its half a
// multiple of 2^-24 below 2^13; and the sum a multiple of 2^-24 below 2^15,
// 39 bits. Every operation is exact in double as in extended.
[[gnu::always_inline]] inline std::optional<float> turnMidpoint(float low, float high) {
  if (!(low >= 1.0F && low <= high && high <= 16384.0F)) return std::nullopt;
  const double lowD = low;
  return static_cast<float>((static_cast<double>(high) - lowD) * 0.5 + lowD);
}

// toSingle((turns * wire) / layers), the winding length, for any finite
// singles: an infinity or a NaN where the extended evaluation faults (a zero
// divisor, a quotient beyond the singles).
//
// The product p of two singles has at most 48 bits: exact in double as in
// extended, and far inside double's range, as is the quotient q = p / layers.
// q is then rounded once, to 53 bits in double, to 64 in extended, and the
// two roundings give the same single unless a point halfway between two
// singles lies between one of them and q. None can: with the singles'
// significands as whole numbers (turns = a 2^i, wire = b 2^j,
// layers = c 2^k) and a halfway point h = m 2^e (m odd, below 2^25),
// q - h = (a b 2^(i+j) - c m 2^(k+e)) / (c 2^k), whose numerator is a whole
// multiple of the smaller of 2^(i+j) and 2^(k+e). So q is either h itself,
// where both roundings are exact and round alike, or at least |q| / (a b) or
// |h| / (c m) away from it: more than 2^-50 |q|, while either rounding moves
// q by at most 2^-53 |q|.
[[gnu::always_inline]] inline float windingLength(float turns, float wire, float layers) {
  return static_cast<float>((static_cast<double>(turns) * wire) / layers);
}

// The single nearest x, where it is also the single nearest every value
// within `units` units of x's last place (fewer than 2^27); nothing where a
// point halfway between two singles lies that near, or where x lies outside
// 2^-125 to 2^126 in magnitude (there the neighbours may be subnormal or
// infinite).
//
// Within a binade of doubles, the halfway points between singles are where
// the 29 bits below a single's precision read 1000...0; the nearest ones of
// the neighbouring binades lie 2^27 units or more away.
[[gnu::always_inline]] inline std::optional<float> singleNear(double x, std::uint64_t units) {
  constexpr int kFractionBits = 52;
  constexpr int kBias = 1023;
  constexpr std::uint64_t kBelowSingle = (std::uint64_t{1} << 29) - 1;
  constexpr std::uint64_t kHalfway = std::uint64_t{1} << 28;
  const auto bits = bitCast<std::uint64_t>(x);
  const auto field = static_cast<int>((bits >> kFractionBits) & 0x7FF);
  if (field < kBias - 125 || field > kBias + 126) return std::nullopt;
  // |below - kHalfway| <= units, in unsigned arithmetic.
  if ((bits & kBelowSingle) + units - kHalfway <= 2 * units) return std::nullopt;
  return static_cast<float>(x);
}

// toSingle((a * b) + c), the mean diameter's (w * n) + f and the next layer
// count's n + 1 (as n * 1 + 1), for finite singles; nothing where the sum
// rounds to an infinity or the double result lies within one unit of its
// last place of a point halfway between two singles, or outside the binades
// singleNear takes (zero among them).
//
// The product has at most 48 bits: exact in double as in extended. The sum
// is then rounded once in each, so the double result lies within half a
// unit of its last place of the exact sum, and the extended one within
// 2^-11 of such a unit: within one unit of each other, where singleNear
// vouches that every value rounds to the same single.
[[gnu::always_inline]] inline std::optional<float> productPlus(float a, float b, float c) {
  return singleNear((static_cast<double>(a) * b) + c, 1);
}

// toSingle(a * b) for finite singles, where it is finite: nothing where the
// extended rounding overflows (or an operand is not finite).
//
// The product has at most 48 bits: exact in double as in extended, and far
// inside double's range (from 2^-298 to 2^256), so the one rounding to single
// is the same, with gradual underflow; its magnitude reaches 2^128, an
// infinity, exactly where toSingle overflows.
[[gnu::always_inline]] inline std::optional<float> product(float a, float b) {
  const auto single = static_cast<float>(static_cast<double>(a) * b);
  if (!std::isfinite(single)) return std::nullopt;
  return single;
}

// roundToWholeUntested(x): the nearest whole number of a single, ties to
// even, as a 32-bit whole number, outside the 16-bit range where roundToWhole
// faults (an infinity or a NaN among them).
//
// For |x| < 2^16, x + 1.5 * 2^52 lies between 2^52 and 2^53, where the
// doubles are the whole numbers: the sum rounds x to the nearest whole
// number, ties to even (1.5 * 2^52 is even), and the difference takes the
// shift off exactly. A magnitude of 2^16 or more rounds outside the 16-bit
// range, as roundToWhole's faults say.
[[gnu::always_inline]] inline std::int32_t wholeNumber(float x) {
  constexpr double kShift = 0x1.8p52;
  if (!(x > -65536.0F && x < 65536.0F)) return -32769;
  return static_cast<std::int32_t>((static_cast<double>(x) + kShift) - kShift);
}

// The terms of a pass's inductance that depend on the mean diameter d and
// the winding depth c alone, for a turn search to compute once:
// square(d) * 0.2, 3 * d and 10 * c in double, and whether d and c are
// positive (NaNs are not).
struct InductanceTerms {
  double scaledSquare;
  double threeD;
  double tenC;
  bool positive;
};
[[gnu::always_inline]] inline InductanceTerms inductanceTerms(float d, float c) {
  const double meanDiameter = d;
  return {(meanDiameter * meanDiameter) * static_cast<double>(kWheelerFactor), 3.0 * meanDiameter,
          10.0 * static_cast<double>(c), d > 0 && c > 0};
}

// toSingle(((square(d) * 0.2) * square(N)) / (((3 * d) + (9 * b)) + (10 * c))),
// the inductance of a pass, for positive finite singles: the mean diameter
// d, the turns N, the winding length b and the winding depth c (d and c in
// `terms`); nothing for other operands (an infinite one makes the quotient
// infinite, zero or not a number), or where the double evaluation lies too
// near a point halfway between two singles to tell.
//
// Both evaluations round the same exact terms the same five times (the
// squares and the products by 3, 9 and 10 are exact in both): after
// square(d) * 0.2, after the product with square(N), after each sum and
// after the quotient. With every term positive, each rounding changes the
// value of the whole expression by a factor that differs from 1 by at most
// about 2^-53 in double (2^-64 in extended), so the two results lie within
// about 5 * 2^-53 of the exact value's magnitude of each other: less than 6
// units of the double result's last place. No value of such singles
// overflows or underflows in either format.
[[gnu::always_inline]] inline std::optional<float> wheelerInductance(const InductanceTerms& terms,
                                                                     float N, float b) {
  if (!(terms.positive && N > 0 && b > 0)) return std::nullopt;  // NaNs too
  const double turns = N;
  const double numerator = terms.scaledSquare * (turns * turns);
  const double denominator = (terms.threeD + (9.0 * b)) + terms.tenC;
  return singleNear(numerator / denominator, 6);
}
[[gnu::always_inline]] inline std::optional<float> wheelerInductance(float d, float N, float b,
                                                                     float c) {
  return wheelerInductance(inductanceTerms(d, c), N, b);
}

}  // namespace zepra::double_forms
