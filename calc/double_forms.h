#pragma once
// Two operations of the turn search in double arithmetic, giving the very
// single the extended evaluation gives. Where the extended format is in
// software, each replaces several of its operations with a few of the
// processor's.
//
// Both rest on this: an exact result is the same number in every format
// wide enough to hold it, and a double converts to the nearest single, ties
// to even, as toSingle rounds an extended value.

#include <optional>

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

}  // namespace zepra::double_forms
