// Slow exact reference for reading an answer line as a number. It follows the
// documented steps with big integers: the line is read in a different way
// (blanks of a decimal answer removed first, then matched piece by piece),
// every scaling product is formed exactly and rounded to 64 bits, and the
// roundings to double and single work on exact big significands.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/big_int.h"

namespace zepra::test {

struct ReferenceAnswer {
  bool accepted;
  std::uint32_t bits;   // single-precision bit pattern when accepted
  std::string message;  // "", "Overflow" or "Type mismatch" when refused
};

ReferenceAnswer referenceParseAnswer(const std::string& line);

// significand x 2^exponent2 with `bits` significant bits at most.
struct ReferenceBinary {
  BigInt significand;
  int exponent2;
};

// The exact value significand x 2^exponent2 (plus a positive amount below the
// lowest bit when `sticky`) rounded to nearest, ties to even, with at most
// `precision` significant bits and no place below 2^minExponent2.
ReferenceBinary roundBinary(const ReferenceBinary& exact, bool sticky, int precision, int minExponent2);

// 10^n (n may be negative) rounded to a 64-bit significand, from a big
// division.
ReferenceBinary referencePowerOfTen(int n);

// x = M x 10^q through the documented steps: q limited to -346..314, then one
// exact product per nonzero base-8 digit of |q|, lowest first, each rounded to
// 64 bits. The result is normalized to exactly 64 significant bits.
ReferenceBinary referenceScale(const BigInt& mantissa, std::int64_t q);

struct ReferenceSingle {
  bool overflow;
  std::uint32_t bits;
};
// The double overflow bound, the rounding to double, then to single.
ReferenceSingle referenceRoundToSingle(bool negative, const ReferenceBinary& x);

// The single nearest to the exact decimal value digits x 10^exponent10 (digits
// '0'..'9', not all zero), found by exact division, without the 18-digit
// limit and without the 64-bit steps. `nearHalfway` marks values within
// 2^-40 of a single's spacing from a point halfway between two singles, where
// those steps may decide differently.
struct ReferenceNearest {
  bool nearHalfway;
  bool overflow;  // the nearest is 2^128 or more
  std::uint32_t bits;
};
ReferenceNearest referenceNearestSingle(const std::string& digits, int exponent10);

}  // namespace zepra::test
