/*
 * Checks the soft-float operations at three levels that build on one another. Fixed tables pin
 * individual bit patterns. Seeded random sweeps then test properties that plain single and double
 * arithmetic can confirm, and compare the fast paths with the general forms. On x86 a last group
 * feeds the same operands to the processor through long double. The random parts draw from an
 * OperandSource, whose fixed seed makes a failing run repeatable and whose pool lets faultless
 * results of one test return as its later operands. Nearly all comparisons are on bits rather than
 * values, so a wrong zero sign or a different encoding of the same number counts as a failure.
 */
#include "calc/soft_extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc/bit_cast.h"
#include "tests/support/soft_extended_extras.h"

// Tables of bit patterns run on every processor. On x86 the software format is
// also compared, value and faults, with the processor's own 80-bit arithmetic
// over millions of random and boundary operands.

namespace zepra::soft {
namespace {

// Takes the sign and exponent word first, the reverse of the order in which Float80 is
// initialised, so that a constant reads the same way as the text hex() prints for it.
constexpr Float80 f80(std::uint16_t signExponent, std::uint64_t significand) {
  return {significand, signExponent};
}

// Comparing these strings instead of the structs makes a failed EXPECT_EQ print both bit patterns.
// The text needs 4 + 1 + 16 characters and a terminator, so 32 is ample.
std::string hex(Float80 x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.signExponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}

// With the faults in the text, one string comparison checks value and faults together.
std::string hex(Result r) { return hex(r.value) + " faults " + std::to_string(r.faults); }

// Stricter than equality of value: +0 and -0 differ here, and so do kPseudoSubnormal and
// kSmallestNormal, although both are 2^-16382. Two NaNs with the same pattern are equal.
bool sameBits(Float80 a, Float80 b) {
  return a.significand == b.significand && a.signExponent == b.signExponent;
}

// Floats are compared through their bits because == would accept -0 for +0 and would reject a NaN
// that matches exactly.
std::uint32_t bitsOf(float x) { return bitCast<std::uint32_t>(x); }
std::uint64_t bitsOf(double x) { return bitCast<std::uint64_t>(x); }

// Named values. The exponent field of 2^k is 16383 + k.
constexpr Float80 kPlusZero = f80(0x0000, 0);
constexpr Float80 kMinusZero = f80(0x8000, 0);
constexpr Float80 kOne = f80(0x3FFF, 0x8000000000000000);
constexpr Float80 kMinusOne = f80(0xBFFF, 0x8000000000000000);
constexpr Float80 kHalf = f80(0x3FFE, 0x8000000000000000);
constexpr Float80 kOnePlusHalf = f80(0x3FFF, 0xC000000000000000);
constexpr Float80 kTwo = f80(0x4000, 0x8000000000000000);
constexpr Float80 kThree = f80(0x4000, 0xC000000000000000);
// The leading significand bit is stored, not implied. The value is significand * 2^(field - 16383
// - 63), so field 0x4001 gives 2^2 and 0xA000000000000000 stands for 1.25, which makes 5.
constexpr Float80 kFive = f80(0x4001, 0xA000000000000000);
constexpr Float80 kOneUlpAboveOne = f80(0x3FFF, 0x8000000000000001);  // 1 + 2^-63
constexpr Float80 kTwoToMinus64 = f80(0x3FBF, 0x8000000000000000);    // half an ulp of 1
constexpr Float80 kTwoToMinus65 = f80(0x3FBE, 0x8000000000000000);
constexpr Float80 kTwoToMinus200 = f80(0x3F37, 0x8000000000000000);
constexpr Float80 kLargest = f80(0x7FFE, 0xFFFFFFFFFFFFFFFF);           // (2^64-1) * 2^16319
constexpr Float80 kTwoTo16383 = f80(0x7FFE, 0x8000000000000000);
constexpr Float80 kSmallestNormal = f80(0x0001, 0x8000000000000000);    // 2^-16382
constexpr Float80 kSmallestSubnormal = f80(0x0000, 0x0000000000000001); // 2^-16445
constexpr Float80 kLargestSubnormal = f80(0x0000, 0x7FFFFFFFFFFFFFFF);
// Field 0 has the same scale as field 1, so setting the leading bit here gives the value of
// kSmallestNormal in a second encoding. Such a pattern is accepted as an operand, but results are
// expected in the normal encoding.
constexpr Float80 kPseudoSubnormal = f80(0x0000, 0x8000000000000000);   // also 2^-16382
constexpr Float80 kPlusInfinity = f80(0x7FFF, 0x8000000000000000);
constexpr Float80 kMinusInfinity = f80(0xFFFF, 0x8000000000000000);
// The one NaN that the invalid operations in these tests are expected to return, negative and with
// no payload beyond the quiet bit.
constexpr Float80 kDefaultNan = f80(0xFFFF, 0xC000000000000000);
// Differs from kDefaultNan in sign and in its lowest bit, so a result that merely passed the
// operand through would be noticed.
constexpr Float80 kQuietNan = f80(0x7FFF, 0xC000000000000001);
// A nonzero field with a clear leading bit is not a valid number in this format. Arithmetic must
// answer it with kInvalid, and toSingle with a NaN.
constexpr Float80 kUnnormal = f80(0x4000, 0x4000000000000000);          // leading bit clear

// Any character other than '+', '-' and '*' divides, so a mistyped operator in a table row would
// not be reported as such.
Result apply(char op, Float80 a, Float80 b) {
  switch (op) {
    case '+': return add(a, b);
    case '-': return sub(a, b);
    case '*': return mul(a, b);
    default: return div(a, b);
  }
}

// One operation with its exact outcome. Rounding and underflow are not faults: the row for the
// smallest normal times 2^-200 expects +0 with kNoFault.
struct ArithmeticCase {
  const char* name;
  Float80 a;
  char op;
  Float80 b;
  Float80 expected;
  std::uint8_t faults;
};

// Each row is derived by hand from the rounding rule; on x86 the processor
// confirms them as well.
const ArithmeticCase kArithmeticCases[] = {
    {"1 + 2^-64 is a tie, kept even", kOne, '+', kTwoToMinus64, kOne, kNoFault},
    {"(1 + 2^-63) + 2^-64 is a tie, rounded up to even", kOneUlpAboveOne, '+', kTwoToMinus64,
     f80(0x3FFF, 0x8000000000000002), kNoFault},
    {"1 + 1.5 * 2^-64 rounds up", kOne, '+', f80(0x3FBF, 0xC000000000000000), kOneUlpAboveOne,
     kNoFault},
    {"1 + 2^-64 (1 + 2^-63): just above the tie, lost bits jammed", kOne, '+',
     f80(0x3FBF, 0x8000000000000001), kOneUlpAboveOne, kNoFault},
    {"1 - 2^-65 is a tie between 1 - 2^-64 and 1", kOne, '-', kTwoToMinus65, kOne, kNoFault},
    {"1 - 3 * 2^-66 rounds down to 1 - 2^-64", kOne, '-', f80(0x3FBE, 0xC000000000000000),
     f80(0x3FFE, 0xFFFFFFFFFFFFFFFF), kNoFault},
    {"1 - 2^-64 is exact", kOne, '-', kTwoToMinus64, f80(0x3FFE, 0xFFFFFFFFFFFFFFFF), kNoFault},
    {"1 - 2^-200 rounds back to 1", kOne, '-', kTwoToMinus200, kOne, kNoFault},
    {"1 + 2^-200 rounds back to 1", kOne, '+', kTwoToMinus200, kOne, kNoFault},
    {"1 - 1 is +0", kOne, '-', kOne, kPlusZero, kNoFault},
    {"-1 + 1 is +0", kMinusOne, '+', kOne, kPlusZero, kNoFault},
    {"-0 + -0 is -0", kMinusZero, '+', kMinusZero, kMinusZero, kNoFault},
    {"-0 + +0 is +0", kMinusZero, '+', kPlusZero, kPlusZero, kNoFault},
    {"-0 - +0 is -0", kMinusZero, '-', kPlusZero, kMinusZero, kNoFault},
    {"largest + largest overflows", kLargest, '+', kLargest, kPlusInfinity, kOverflow},
    {"largest + half its ulp is a tie rounding up to 2^16384", kLargest, '+',
     f80(0x7FBE, 0x8000000000000000), kPlusInfinity, kOverflow},
    {"largest + a quarter of its ulp stays", kLargest, '+', f80(0x7FBD, 0x8000000000000000),
     kLargest, kNoFault},
    {"-largest - largest overflows negative", f80(0xFFFE, 0xFFFFFFFFFFFFFFFF), '-', kLargest,
     kMinusInfinity, kOverflow},
    {"smallest normal - smallest subnormal", kSmallestNormal, '-', kSmallestSubnormal,
     kLargestSubnormal, kNoFault},
    {"largest subnormal + smallest subnormal becomes normal", kLargestSubnormal, '+',
     kSmallestSubnormal, kSmallestNormal, kNoFault},
    {"pseudo-subnormal + 0 is the normal of the same value", kPseudoSubnormal, '+', kPlusZero,
     kSmallestNormal, kNoFault},
    {"(2 - 2^-63)^2 has a sticky tail below the tie", f80(0x3FFF, 0xFFFFFFFFFFFFFFFF), '*',
     f80(0x3FFF, 0xFFFFFFFFFFFFFFFF), f80(0x4000, 0xFFFFFFFFFFFFFFFE), kNoFault},
    {"3 * (1 + 2^-63) is a tie, rounded up to even", kThree, '*', kOneUlpAboveOne,
     f80(0x4000, 0xC000000000000002), kNoFault},
    {"3 * (1 + 3 * 2^-63) is a tie, kept even", kThree, '*', f80(0x3FFF, 0x8000000000000003),
     f80(0x4000, 0xC000000000000004), kNoFault},
    {"2^16383 * 2 overflows", kTwoTo16383, '*', kTwo, kPlusInfinity, kOverflow},
    {"-2^16383 * 2 overflows negative", f80(0xFFFE, 0x8000000000000000), '*', kTwo,
     kMinusInfinity, kOverflow},
    {"smallest subnormal / 2 is a tie, to +0", kSmallestSubnormal, '*', kHalf, kPlusZero,
     kNoFault},
    {"-smallest subnormal / 2 keeps the sign", f80(0x8000, 1), '*', kHalf, kMinusZero, kNoFault},
    {"smallest subnormal * 1.5 is a tie, to 2 quanta", kSmallestSubnormal, '*', kOnePlusHalf,
     f80(0x0000, 2), kNoFault},
    {"smallest subnormal * 3", kSmallestSubnormal, '*', kThree, f80(0x0000, 3), kNoFault},
    {"smallest normal * 2^-200 underflows to +0", kSmallestNormal, '*', kTwoToMinus200, kPlusZero,
     kNoFault},
    {"-0 * 5 is -0", kMinusZero, '*', kFive, kMinusZero, kNoFault},
    {"1 / 3", kOne, '/', kThree, f80(0x3FFD, 0xAAAAAAAAAAAAAAAB), kNoFault},
    {"2 / 3", kTwo, '/', kThree, f80(0x3FFE, 0xAAAAAAAAAAAAAAAB), kNoFault},
    {"1 / 5", kOne, '/', kFive, f80(0x3FFC, 0xCCCCCCCCCCCCCCCD), kNoFault},
    {"a quotient just above a tie, told apart only by the final remainder",
     f80(0x3FFF, 0xEAAAAAAAAAAAAAB0), '/', f80(0x3FFF, 0x8000000000000003),
     f80(0x3FFF, 0xEAAAAAAAAAAAAAAB), kNoFault},
    {"smallest normal / 2 is subnormal", kSmallestNormal, '/', kTwo, f80(0x0000, 0x4000000000000000),
     kNoFault},
    {"smallest subnormal / 2 is a tie, to +0", kSmallestSubnormal, '/', kTwo, kPlusZero, kNoFault},
    {"3 quanta / 2 is a tie, to 2 quanta", f80(0x0000, 3), '/', kTwo, f80(0x0000, 2), kNoFault},
    {"1 / 2^16383 is subnormal", kOne, '/', kTwoTo16383, f80(0x0000, 0x4000000000000000), kNoFault},
    {"smallest normal / largest underflows to +0", kSmallestNormal, '/', kLargest, kPlusZero,
     kNoFault},
    {"largest / smallest normal overflows", kLargest, '/', kSmallestNormal, kPlusInfinity,
     kOverflow},
    {"largest / 0.5 overflows", kLargest, '/', kHalf, kPlusInfinity, kOverflow},
    {"1 / 0 is a division by zero", kOne, '/', kPlusZero, kPlusInfinity, kDivisionByZero},
    {"-1 / 0", kMinusOne, '/', kPlusZero, kMinusInfinity, kDivisionByZero},
    {"1 / -0", kOne, '/', kMinusZero, kMinusInfinity, kDivisionByZero},
    {"subnormal / 0 is a division by zero", kSmallestSubnormal, '/', kPlusZero, kPlusInfinity,
     kDivisionByZero},
    {"0 / 0 is invalid", kPlusZero, '/', kPlusZero, kDefaultNan, kInvalid},
    {"-0 / 5 is -0", kMinusZero, '/', kFive, kMinusZero, kNoFault},
};

// The hardest row is the quotient above a tie. 0xEAAAAAAAAAAAAAB0 / 0x8000000000000003, scaled to
// 64 bits, is 0xEAAAAAAAAAAAAAAA plus one half plus about 2^-64 of a unit. If the last remainder
// were dropped it would look like a tie and go to the even ...AAAA, while the right answer is
// ...AAAB.
TEST(SoftExtendedTable, ArithmeticBitPatterns) {
  for (const ArithmeticCase& c : kArithmeticCases) {
    const Result expected{c.expected, c.faults};
    EXPECT_EQ(hex(apply(c.op, c.a, c.b)), hex(expected)) << c.name;
  }
}

// Infinities count as invalid operands too, which departs from the processor: there 1 + infinity
// is infinity and 0 / infinity is 0. That is why these cases stay out of kArithmeticCases, which
// is also run on the processor, and why the random operands for arithmetic are kept finite.
TEST(SoftExtendedTable, OperandsThatAreNotNumbersAreInvalid) {
  const Float80 notNumbers[] = {kPlusInfinity, kMinusInfinity, kDefaultNan, kQuietNan, kUnnormal,
                                f80(0x7FFF, 0x0000000000000001)};  // pseudo-NaN
  for (const Float80 x : notNumbers) {
    for (const char op : {'+', '-', '*', '/'}) {
      EXPECT_EQ(hex(apply(op, x, kOne)), hex(Result{kDefaultNan, kInvalid})) << hex(x) << op;
      // The bad operand comes second here, after a zero, so a shortcut for a zero first operand
      // must not skip the check of the other one.
      EXPECT_EQ(hex(apply(op, kPlusZero, x)), hex(Result{kDefaultNan, kInvalid})) << hex(x) << op;
    }
  }
}

// Widening rebiases the exponent and moves the 24-bit significand to the top. 0x41CB3333 has field
// 131, so 2^4 and the new field 16383 + 4 = 0x4003, and its significand 0xCB3333 moves up 40 bits.
// A subnormal single must be normalised: pattern 1 becomes field 16383 - 149 = 0x3F6A with the
// leading bit set.
TEST(SoftExtendedTable, FromSingleIsExact) {
  const struct {
    std::uint32_t single;
    Float80 expected;
  } cases[] = {
      {0x00000000, kPlusZero},
      {0x80000000, kMinusZero},
      {0x3F800000, kOne},
      {0x00000001, f80(0x3F6A, 0x8000000000000000)},  // 2^-149
      {0x007FFFFF, f80(0x3F80, 0xFFFFFE0000000000)},  // largest subnormal single
      {0x00800000, f80(0x3F81, 0x8000000000000000)},  // 2^-126
      {0x7F7FFFFF, f80(0x407E, 0xFFFFFF0000000000)},  // largest single
      {0xC0400000, f80(0xC000, 0xC000000000000000)},  // -3
      {0x41CB3333, f80(0x4003, 0xCB33330000000000)},  // 25.4 as a single
      {0x7F800000, kPlusInfinity},
      {0xFFC00000, kDefaultNan},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(fromSingle(bitCast<float>(c.single))), hex(c.expected)) << c.single;
  }
}

// A subnormal result has fewer than 24 bits, and rounding to 24 first and then again would go
// wrong near ties. The row with a tail shows the single step: field 0x3F7F is 2^-128, so the value
// is 4/3 * 2^21 = 2796202.67 units of 2^-149, which rounds to 0x002AAAAB.
TEST(SoftExtendedTable, ToSingleRoundsOnceWithGradualUnderflow) {
  const struct {
    const char* name;
    Float80 x;
    std::uint32_t expected;
    // Set when a finite value rounds beyond the largest single. An infinity going in yields an
    // infinity with this flag clear, so the flag is not the same as an infinite result.
    bool overflow;
  } cases[] = {
      {"1", kOne, 0x3F800000, false},
      {"1 + 2^-24 is a tie, kept even", f80(0x3FFF, 0x8000008000000000), 0x3F800000, false},
      {"1 + 2^-24 + 2^-63 rounds up", f80(0x3FFF, 0x8000008000000001), 0x3F800001, false},
      {"1 + 3 * 2^-24 is a tie, rounded up to even", f80(0x3FFF, 0x8000018000000000), 0x3F800002,
       false},
      {"-(1 + 2^-24 - 2^-63) rounds down", f80(0xBFFF, 0x800000007FFFFFFF), 0xBF800000, false},
      {"2^128 - 2^103 rounds to 2^128: overflow", f80(0x407E, 0xFFFFFF8000000000), 0x7F800000,
       true},
      {"-(2^128 - 2^103): overflow", f80(0xC07E, 0xFFFFFF8000000000), 0xFF800000, true},
      {"just below 2^128 - 2^103 is the largest single", f80(0x407E, 0xFFFFFF7FFFFFFFFF),
       0x7F7FFFFF, false},
      {"2^128 overflows", f80(0x407F, 0x8000000000000000), 0x7F800000, true},
      {"extended largest overflows", kLargest, 0x7F800000, true},
      {"2^-150 is a tie, to +0", f80(0x3F69, 0x8000000000000000), 0x00000000, false},
      {"-2^-150 is a tie, to -0", f80(0xBF69, 0x8000000000000000), 0x80000000, false},
      {"2^-150 (1 + 2^-63) rounds up to 2^-149", f80(0x3F69, 0x8000000000000001), 0x00000001,
       false},
      {"3 * 2^-150 is a tie, rounded up to even", f80(0x3F6A, 0xC000000000000000), 0x00000002,
       false},
      {"5 * 2^-150 is a tie, kept even", f80(0x3F6B, 0xA000000000000000), 0x00000002, false},
      {"2^-126 - 2^-150 rounds up to the smallest normal", f80(0x3F80, 0xFFFFFF0000000000),
       0x00800000, false},
      {"a subnormal single with a tail", f80(0x3F7F, 0xAAAAAAAAAAAAAAAA), 0x002AAAAB, false},
      {"an extended subnormal is -0", f80(0x8000, 1), 0x80000000, false},
      {"+0", kPlusZero, 0x00000000, false},
      {"-0", kMinusZero, 0x80000000, false},
      {"an infinity converts without overflow", kMinusInfinity, 0xFF800000, false},
  };
  for (const auto& c : cases) {
    const SingleResult r = toSingle(c.x);
    EXPECT_EQ(bitsOf(r.value), c.expected) << c.name;
    EXPECT_EQ(r.overflow, c.overflow) << c.name;
  }
  // Tested apart from the table because just being a NaN is required here, not one particular
  // pattern.
  EXPECT_TRUE(std::isnan(toSingle(kUnnormal).value));
}

// A normal double keeps 53 of the 64 bits, so the tail is 11 bits and a tie shows as 0x400 in it.
// A tail of 0xC00 is one unit (0x800) and a half, an odd unit, so it goes up to two. No overflow
// is reported here: a value too large simply becomes infinity.
TEST(SoftExtendedTable, ToDoubleRoundsOnceWithGradualUnderflow) {
  const struct {
    const char* name;
    Float80 x;
    std::uint64_t expected;
  } cases[] = {
      {"1 + 2^-53 is a tie, kept even", f80(0x3FFF, 0x8000000000000400), 0x3FF0000000000000},
      {"1 + 3 * 2^-53 is a tie, rounded up to even", f80(0x3FFF, 0x8000000000000C00),
       0x3FF0000000000002},
      {"1 + 2^-53 + 2^-63 rounds up", f80(0x3FFF, 0x8000000000000401), 0x3FF0000000000001},
      {"2^1024 - 2^970 rounds to infinity", f80(0x43FE, 0xFFFFFFFFFFFFFC00), 0x7FF0000000000000},
      {"just below that is the largest double", f80(0x43FE, 0xFFFFFFFFFFFFFBFF),
       0x7FEFFFFFFFFFFFFF},
      {"2^-1075 is a tie, to +0", f80(0x3BCC, 0x8000000000000000), 0x0000000000000000},
      {"-3 * 2^-1075 is a tie, to -2^-1073", f80(0xBBCD, 0xC000000000000000), 0x8000000000000002},
      {"-0", kMinusZero, 0x8000000000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(bitsOf(toDouble(c.x)), c.expected) << c.name;
}

// Rounds towards minus infinity, so a negative value with any fraction moves away from zero. For
// -(2^62 - 0.5) the field puts the last two bits below the point. Clearing them leaves 2^62 - 1,
// and the step away from zero carries out of all 64 bits, which raises the field and leaves only
// the leading bit. The first row is 44.83, cut to 44.
TEST(SoftExtendedTable, FloorWhole) {
  const struct {
    const char* name;
    Float80 x;
    Float80 expected;
  } cases[] = {
      {"269 / 6 gives 44", div(fromSingle(269.0f), fromSingle(6.0f)).value,
       f80(0x4004, 0xB000000000000000)},
      {"-0.5 gives -1", f80(0xBFFE, 0x8000000000000000), kMinusOne},
      {"0.5 gives +0", kHalf, kPlusZero},
      {"1 - 2^-64 gives +0", f80(0x3FFE, 0xFFFFFFFFFFFFFFFF), kPlusZero},
      {"-(1 - 2^-64) gives -1", f80(0xBFFE, 0xFFFFFFFFFFFFFFFF), kMinusOne},
      {"-0 stays -0", kMinusZero, kMinusZero},
      {"-1 stays", kMinusOne, kMinusOne},
      {"-1.5 gives -2", f80(0xBFFF, 0xC000000000000000), f80(0xC000, 0x8000000000000000)},
      {"-(2^62 - 0.5) carries to -2^62", f80(0xC03C, 0xFFFFFFFFFFFFFFFE),
       f80(0xC03D, 0x8000000000000000)},
      {"2^62 - 0.5 gives 2^62 - 1", f80(0x403C, 0xFFFFFFFFFFFFFFFE),
       f80(0x403C, 0xFFFFFFFFFFFFFFFC)},
      {"2^64 - 1 is whole", f80(0x403E, 0xFFFFFFFFFFFFFFFF), f80(0x403E, 0xFFFFFFFFFFFFFFFF)},
      {"the largest value is whole", kLargest, kLargest},
      {"-subnormal gives -1", f80(0x8000, 1), kMinusOne},
      {"+subnormal gives +0", kSmallestSubnormal, kPlusZero},
      {"an infinity is returned unchanged", kMinusInfinity, kMinusInfinity},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(floorWhole(c.x)), hex(c.expected)) << c.name;
}

// Ties go to the even neighbour, which makes the accepted range lopsided: -32768.5 goes to -32768
// and fits, while 32767.5 goes to 32768 and does not. A rejected value returns -32768, which is
// also a legitimate result, so a caller has to look at the invalid flag.
TEST(SoftExtendedTable, RoundToWhole) {
  const struct {
    const char* name;
    Float80 x;
    std::int16_t value;
    bool invalid;
  } cases[] = {
      {"1374.5", fromSingle(1374.5f), 1374, false},
      {"1375.5", fromSingle(1375.5f), 1376, false},
      {"0.5", kHalf, 0, false},
      {"1.5", kOnePlusHalf, 2, false},
      {"-2.5", fromSingle(-2.5f), -2, false},
      {"9999.5", fromSingle(9999.5f), 10000, false},
      {"0.5 + 2^-64", f80(0x3FFE, 0x8000000000000001), 1, false},
      {"0.5 - 2^-65", f80(0x3FFD, 0xFFFFFFFFFFFFFFFF), 0, false},
      {"-0", kMinusZero, 0, false},
      {"a subnormal", kSmallestSubnormal, 0, false},
      {"-32768.5 is the lowest accepted", f80(0xC00E, 0x8000800000000000), -32768, false},
      {"just below -32768.5", f80(0xC00E, 0x8000800000000001), -32768, true},
      {"just below 32767.5", f80(0x400D, 0xFFFEFFFFFFFFFFFF), 32767, false},
      {"32767.5 rounds to 32768: out of range", f80(0x400D, 0xFFFF000000000000), -32768, true},
      {"2^16", f80(0x400F, 0x8000000000000000), -32768, true},
      {"the largest value", kLargest, -32768, true},
      {"an infinity", kPlusInfinity, -32768, true},
      {"a NaN", kQuietNan, -32768, true},
  };
  for (const auto& c : cases) {
    const WholeResult r = roundToWhole(c.x);
    EXPECT_EQ(r.value, c.value) << c.name;
    EXPECT_EQ(r.invalid, c.invalid) << c.name;
  }
}

// Straight from the single's bits, as through the extended value: every
// exponent, both signs, the fractions at the ties and their neighbours and
// random ones.
TEST(SoftExtendedTable, RoundSingleToWholeAsThroughTheExtendedValue) {
  std::mt19937 rng(17);
  int disagreements = 0;
  for (std::uint32_t sign = 0; sign < 2; ++sign) {
    // Field 255 is included on purpose, so infinities and NaNs also have to give the same value
    // and flag by both routes.
    for (std::uint32_t field = 0; field < 256; ++field) {
      std::vector<std::uint32_t> fractions = {0, 1, 0x7FFFFF, 0x400000, 0x3FFFFF, 0x400001};
      for (int bit = 0; bit < 23; ++bit) {
        // For each bit there is one exponent at which it is worth exactly 0.5, namely field 149 -
        // bit: bit 8 at field 141 gives 2^14 + 0.5. The bit alone is then a tie, half - 1 and half
        // + 1 lie just beside it, and 3 * half also sets the units bit, so the tie falls on an odd
        // whole number.
        const std::uint32_t half = std::uint32_t{1} << bit;
        for (const std::uint32_t f : {half, half - 1, half + 1, 3 * half, (3 * half) & 0x7FFFFF}) {
          // The mask keeps a pattern from spilling into the exponent: 3 * half at bit 22 is
          // 0xC00000, which needs 24 bits and is cut to 0x400000.
          fractions.push_back(f & 0x7FFFFF);
        }
      }
      for (int i = 0; i < 200; ++i) fractions.push_back(rng() & 0x7FFFFF);
      for (const std::uint32_t fraction : fractions) {
        const float x = bitCast<float>((sign << 31) | (field << 23) | fraction);
        const WholeResult direct = roundSingleToWhole(x);
        const WholeResult through = roundToWhole(fromSingle(x));
        if (direct.value != through.value || direct.invalid != through.invalid) {
          // The counting goes on after the tenth report, so a broad failure does not flood the log
          // but its extent still appears in the final check.
          if (++disagreements <= 10) ADD_FAILURE() << "single " << std::hex << bitsOf(x);
        }
      }
    }
  }
  EXPECT_EQ(disagreements, 0);
}

// A NaN compares as 0 with a number, which the caller cannot tell from equality. The two encodings
// of 2^-16382 and the two zeros are truly equal.
TEST(SoftExtendedTable, CompareByValue) {
  const struct {
    Float80 a;
    Float80 b;
    int expected;
  } cases[] = {
      {kPlusZero, kMinusZero, 0},
      {kOne, kOneUlpAboveOne, -1},
      {kMinusOne, f80(0xC000, 0x8000000000000000), 1},
      {kSmallestSubnormal, kMinusZero, 1},
      {f80(0x8000, 1), kPlusZero, -1},
      {kPseudoSubnormal, kSmallestNormal, 0},
      {kLargestSubnormal, kSmallestNormal, -1},
      {kMinusOne, kOne, -1},
      {kPlusInfinity, kLargest, 1},
      {kMinusInfinity, f80(0xFFFE, 0xFFFFFFFFFFFFFFFF), -1},
      {kQuietNan, kOne, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare(c.a, c.b), c.expected) << hex(c.a) << " vs " << hex(c.b);
    // Swapping the operands must negate the answer, so each row also covers the mirrored path.
    EXPECT_EQ(compare(c.b, c.a), -c.expected) << hex(c.b) << " vs " << hex(c.a);
  }
  EXPECT_TRUE(isZero(kMinusZero));
  EXPECT_FALSE(isZero(kSmallestSubnormal));
}

// The figures of the 1 mH, 0.5 mm wire, 20 mm form design, each expression
// evaluated in the extended format with the grouping of the coil model and
// stored to single at its end.
float store(Result r) {
  // EXPECT does not stop the test. The value is returned anyway, and later figures may then fail
  // as a consequence of the first one.
  EXPECT_EQ(r.faults, kNoFault);
  const SingleResult s = toSingle(r.value);
  EXPECT_FALSE(s.overflow);
  return s.value;
}
Float80 x(float v) { return fromSingle(v); }
// Drops the faults of an intermediate step. They are not lost: an overflow, a division by zero or
// an invalid operation leaves an infinity or a NaN, which makes the next operation invalid, and
// store() checks the last one.
Float80 x(Result r) { return r.value; }

// The places where store() is called are part of what is tested. Each named float is rounded to
// single and widened again for its next use, while a nested expression stays in the extended
// format throughout. Moving a store, or regrouping a product, can change the last bits of the
// expected figures.
TEST(SoftExtendedTable, CoilDesignFiguresToTheBit) {
  const float kPi = bitCast<float>(0x40490FDBu);
  // The single nearest 25.4 is slightly below it, about 25.3999996. Its bits are given because the
  // quotients below depend on that exact value.
  const float kMmPerInch = bitCast<float>(0x41CB3333u);
  const float kWheelerFactor = bitCast<float>(0x3E4CCCCDu);
  const float kConductivity = 1473061.875f;
  const float layers = 6.0f;
  const float turns = 269.0f;

  const float w = store(div(x(0.5f), x(kMmPerInch)));
  const float f = store(div(x(20.0f), x(kMmPerInch)));
  EXPECT_EQ(bitsOf(w), 0x3CA14285u);
  EXPECT_EQ(bitsOf(f), 0x3F499326u);
  const float d = store(add(x(mul(x(w), x(layers))), x(f)));
  EXPECT_EQ(bitsOf(d), 0x3F67CF9Fu);
  const float c = store(mul(x(layers), x(w)));
  EXPECT_EQ(c, 0.11811023950576782f);
  const float b = store(div(x(mul(x(turns), x(w))), x(layers)));
  EXPECT_EQ(b, 0.8825459480285645f);

  // Evaluated from the left as ((d * d) * factor) * (turns * turns) and left in the extended
  // format, like the denominator. Only the final quotient is rounded to single.
  const Result numerator =
      mul(x(mul(x(mul(x(d), x(d))), x(kWheelerFactor))), x(mul(x(turns), x(turns))));
  const Result denominator =
      add(x(add(x(mul(x(3.0f), x(d))), x(mul(x(9.0f), x(b))))), x(mul(x(10.0f), x(c))));
  const float inductanceUh = store(div(x(numerator), x(denominator)));
  EXPECT_EQ(inductanceUh, 1002.1918334960938f);

  const float wireLengthIn = store(mul(x(mul(x(turns), x(d))), x(kPi)));
  EXPECT_EQ(wireLengthIn, 765.237548828125f);
  // Halving is exact here, so the rounding in the cross section comes from the square, from the
  // product with kPi and from the store.
  const Result halfWire = div(x(w), x(2.0f));
  const float crossSectionSqIn = store(mul(x(mul(x(halfWire), x(halfWire))), x(kPi)));
  EXPECT_EQ(bitsOf(crossSectionSqIn), 0x399F9025u);
  const Result conductance = mul(x(crossSectionSqIn), x(kConductivity));
  // The reciprocal is formed first and then multiplied by the length. Dividing the length by the
  // conductance would round once instead of twice and could end in a different last bit.
  const float resistanceOhm = store(mul(x(div(x(1.0f), x(conductance))), x(wireLengthIn)));
  EXPECT_EQ(resistanceOhm, 1.706918716430664f);
}

// The midpoint of a bracket whose bounds are neighbouring singles lies exactly
// halfway between them and is stored as the one with the even significand.
TEST(SoftExtendedTable, MidpointOfNeighbouringSinglesRoundsToEven) {
  const struct {
    float low;
    float high;
  } brackets[] = {{1688.5f, 1688.5001220703125f}, {1688.4998779296875f, 1688.5f}};
  // The two singles lie 2^-13 apart, so the midpoint is 2^-14 above the lower one and needs a 25th
  // bit, which the extended format holds. 1688.5 is the even neighbour in both brackets, once as
  // the lower bound and once as the upper, so a midpoint may equal either end of its bracket.
  for (const auto& bracket : brackets) {
    const Result half = div(x(sub(x(bracket.high), x(bracket.low))), x(2.0f));
    EXPECT_EQ(store(add(x(half), x(bracket.low))), 1688.5f);
  }
}

// --- Random and boundary operands -------------------------------------------

#ifdef ZEPRA_LONG_SWEEPS
constexpr int kSweepScale = 100;
#else
// Multiplies the iteration counts of most sweeps: 200000 pairs become 20 million with
// ZEPRA_LONG_SWEEPS. PseudoSubnormalOperands has a fixed count, and FromSingle switches to an
// exhaustive loop instead.
constexpr int kSweepScale = 1;
#endif

// Every draw advances the one generator, so adding or reordering draws in a helper changes all
// operands that follow under the same seed. The pool is filled by remember() and read by
// randomExtended(). Tests that do not call remember() leave it empty.
struct OperandSource {
  std::mt19937_64 rng;
  std::vector<Float80> earlierResults;
};

// Gives 0 to n - 1, and n must not be zero. The modulo favours small values slightly, which does
// not matter for the small ranges used here.
std::uint64_t below(OperandSource& s, std::uint64_t n) { return s.rng() % n; }

// Significand patterns that reach the rounding cases: random bits, few bits
// set, few bits clear, and runs of zeros or ones at the low end (ties and
// near-ties once shifted).
std::uint64_t randomSignificand(OperandSource& s) {
  std::uint64_t m = s.rng();
  switch (below(s, 5)) {
    case 0: {
      m = 0;
      // Up to three draws that may hit the same bit, so zero to three bits end up set. The result
      // can be 0, and callers that need a normal number set the leading bit themselves.
      for (auto n = below(s, 4); n > 0; --n) m |= std::uint64_t{1} << below(s, 64);
      break;
    }
    case 1: {
      m = ~std::uint64_t{0};
      for (auto n = below(s, 4); n > 0; --n) m &= ~(std::uint64_t{1} << below(s, 64));
      break;
    }
    case 2: {
      // The run is at most 63, which keeps the shift below the word size. A run of 0 leaves the
      // random bits as they were.
      const auto run = static_cast<int>(below(s, 64));
      const std::uint64_t low = (std::uint64_t{1} << run) - 1;
      m = below(s, 2) == 0 ? (m & ~low) : (m | low);
      break;
    }
    default:
      break;
  }
  return m;
}

// Returns finite singles only, which the arithmetic tests rely on, since the software format
// rejects infinities as operands.
float randomSingle(OperandSource& s) {
  const std::uint32_t sign = below(s, 2) == 0 ? 0 : 0x80000000u;
  // Keeps the top 23 of the 64 bits, so a run of zeros or ones at the low end has to be longer
  // than 41 bits to show in the fraction.
  auto fraction = static_cast<std::uint32_t>(randomSignificand(s) >> 41);
  switch (below(s, 6)) {
    case 0:  // any finite single
      // Fields 0 to 254. Field 255 would be an infinity or a NaN.
      return bitCast<float>(sign | static_cast<std::uint32_t>(below(s, 255)) << 23 | fraction);
    case 1:  // subnormal
      return bitCast<float>(sign | fraction);
    case 2: {  // near the ends of the range and near 1, a few ulps either side
      const std::uint32_t anchors[] = {0x00000000, 0x00800000, 0x7F7FFFFF, 0x3F800000, 0x00000010};
      // Shifts the anchor by -4 to +4 patterns and lets the unsigned subtraction wrap. Anchor 0
      // less 4 is 0xFFFFFFFC, which becomes 0x7FFFFFFC once the sign is masked. That pattern would
      // be a NaN, so the last step replaces it, like anything from 0x7F800000 up, by the largest
      // finite single.
      const auto anchor = anchors[below(s, 5)] + static_cast<std::uint32_t>(below(s, 9)) - 4;
      const std::uint32_t bits = anchor & 0x7FFFFFFF;
      return bitCast<float>(sign | (bits >= 0x7F800000u ? 0x7F7FFFFFu : bits));
    }
    case 3: {  // whole numbers and halves up to 40000
      const float v = static_cast<float>(below(s, 80000)) * 0.5f;
      return sign != 0 ? -v : v;
    }
    default:  // the magnitudes of real coils
      // Fields 100 to 154, which are magnitudes from 2^-27 to just under 2^28.
      return bitCast<float>(sign | static_cast<std::uint32_t>(100 + below(s, 55)) << 23 |
                                  fraction);
  }
}

// --- Properties that hold on every processor, checked with the processor's
// single and double arithmetic, which are IEEE formats everywhere.

// Runs holds(a, b) on pairs of random singles and reports the first few pairs
// for which it fails.
template <typename Property>
void checkOnRandomSingles(std::uint64_t seed, Property holds) {
  OperandSource s{std::mt19937_64{seed}, {}};
  int failures = 0;
  // Stops after ten failures, so a broken operation does not cost the whole sweep.
  for (int i = 0; i < 200000 * kSweepScale && failures < 10; ++i) {
    const float a = randomSingle(s);
    const float b = randomSingle(s);
    if (!holds(a, b)) {
      ++failures;
      ADD_FAILURE() << std::hexfloat << a << ", " << b;
    }
  }
}

// The product of two singles has at most 48 significant bits: it is exact in
// the extended format and in double, and dividing it by one factor gives the
// other back exactly.
TEST(SoftExtendedProperties, ProductsOfSinglesAreExactAndDivideBack) {
  checkOnRandomSingles(11, [](float a, float b) {
    const Result product = mul(fromSingle(a), fromSingle(b));
    // Double is wide enough in range as well as in precision: the smallest nonzero product is
    // 2^-298 and the largest lies below 2^256.
    const double exact = static_cast<double>(a) * static_cast<double>(b);
    const bool productAgrees =
        product.faults == kNoFault && bitsOf(toDouble(product.value)) == bitsOf(exact);
    // A zero product is excused from dividing back, because the other factor can no longer be
    // recovered from it, and the divisor itself may be zero.
    return productAgrees && (exact == 0.0 || sameBits(div(product.value, fromSingle(b)).value,
                                                      fromSingle(a)));
  });
}

// Two singles whose exponents lie at most 28 apart have a sum and a difference
// of at most 53 significant bits, exact in double as in the extended format.
TEST(SoftExtendedProperties, CloseSumsOfSinglesAreExact) {
  checkOnRandomSingles(12, [](float a, float b) {
    int exponentA = 0;
    int exponentB = 0;
    std::frexp(a, &exponentA);
    std::frexp(b, &exponentB);
    // With exponents 28 apart the lowest bit of the smaller number lies 52 places down at most,
    // and a carry adds one, which gives 53. Farther pairs would round in double, so they pass
    // without a check. A zero has exponent 0 here and is compared only with numbers of moderate
    // size.
    if (std::abs(exponentA - exponentB) > 28) return true;
    const double sum = static_cast<double>(a) + static_cast<double>(b);
    const double difference = static_cast<double>(a) - static_cast<double>(b);
    return bitsOf(toDouble(add(fromSingle(a), fromSingle(b)).value)) == bitsOf(sum) &&
           bitsOf(toDouble(sub(fromSingle(a), fromSingle(b)).value)) == bitsOf(difference);
  });
}

// Every single converts to extended and back unchanged; the point halfway
// between two neighbouring singles, formed exactly as (v + next) / 2, is
// stored as the one with the even significand.
TEST(SoftExtendedProperties, SinglesRoundTripAndMidpointsGoToEven) {
  checkOnRandomSingles(13, [](float v, float) {
    const SingleResult back = toSingle(fromSingle(v));
    const bool roundTrips = bitsOf(back.value) == bitsOf(v) && !back.overflow &&
                            bitsOf(toDouble(fromSingle(v))) == bitsOf(static_cast<double>(v));
    // The outward neighbour of the largest single is an infinity, which the software addition does
    // not accept, so the midpoint check ends here for it.
    if (!roundTrips || std::abs(v) == std::numeric_limits<float>::max()) return roundTrips;
    // Steps away from zero on either side. Using signbit instead of v < 0 sends -0 to the negative
    // subnormals, so its midpoint is expected to come back as -0.
    const float next = std::nextafter(v, std::signbit(v) ? -INFINITY : INFINITY);
    const Result midpoint = mul(add(fromSingle(v), fromSingle(next)).value, kHalf);
    // The lowest bit of the pattern is the lowest bit of the significand. Neighbouring patterns
    // alternate in it even where the exponent changes, so exactly one of the two is even.
    const float even = (bitsOf(v) & 1) == 0 ? v : next;
    return bitsOf(toSingle(midpoint.value).value) == bitsOf(even);
  });
}

// --- The fast paths against the general forms -----------------------------
// Wherever a fast path applies (normal operands and a normal result) it
// gives the general form's bits, on every processor: operands at the ends of
// the normal range and results that leave it, sums of near and far
// magnitudes with cancellations, and widened singles.

constexpr int kBias = 16383;
// The highest field of a finite number. Field 32767 is left for infinities and NaNs.
constexpr int kTopField = 32766;

// Callers may compute a field beyond either end. Pulling it back keeps the operand normal and
// gathers extra cases at the ends themselves.
int clampedField(int field) { return std::clamp(field, 1, kTopField); }

// One time in eight the significand is the smallest or the largest possible, where carries and
// renormalisation happen. Otherwise the leading bit is forced on, since without it the operand
// would not be normal.
Float80Fields normalOperand(OperandSource& s, int field) {
  const std::uint64_t significand = below(s, 8) == 0
                                        ? (below(s, 2) == 0 ? 0x8000000000000000u : ~std::uint64_t{0})
                                        : randomSignificand(s) | 0x8000000000000000u;
  return {significand, clampedField(field), below(s, 2) != 0};
}

// Spreads the operands over the lowest 70 fields, the highest 70, about 200 either side of 1,
// widened singles and the whole range. A widened single that is not normal, such as a zero, is
// replaced by a number between 1 and 2 in magnitude.
Float80Fields firstOperand(OperandSource& s) {
  switch (below(s, 5)) {
    case 0: return normalOperand(s, 1 + static_cast<int>(below(s, 70)));
    case 1: return normalOperand(s, kTopField - static_cast<int>(below(s, 70)));
    case 2: return normalOperand(s, kBias - 200 + static_cast<int>(below(s, 400)));
    case 3: {
      const Float80Fields x = fieldsOfSingle(randomSingle(s));
      if (detail::isNormal(x)) return x;
      return normalOperand(s, kBias);
    }
    default: return normalOperand(s, 1 + static_cast<int>(below(s, kTopField)));
  }
}

// A second operand for `a`: near it (sums), or where a product or a quotient
// lands a few fields from either end of the normal range.
Float80Fields secondOperand(OperandSource& s, const Float80Fields& a) {
  const int edge = below(s, 2) == 0 ? 1 : kTopField;
  const int near = static_cast<int>(below(s, 7)) - 3;
  switch (below(s, 5)) {
    case 0: return normalOperand(s, a.field - 70 + static_cast<int>(below(s, 141)));
    // The field of a product is a.field + b.field - kBias, or one more after a carry. With this
    // choice it comes to edge - 1 + near, so results fall on both sides of the limit. Where the
    // clamp has to move the field, the product lands elsewhere.
    case 1: return normalOperand(s, kBias + edge - a.field - 1 + near);  // a * b at the edge
    // The field of a quotient is a.field - b.field + kBias, or one less when a has the smaller
    // significand, which comes to edge - near here.
    case 2: return normalOperand(s, a.field + kBias - edge + near);      // a / b at the edge
    case 3: {
      const Float80Fields x = fieldsOfSingle(randomSingle(s));
      if (detail::isNormal(x)) return x;
      return normalOperand(s, a.field);
    }
    default: return normalOperand(s, 1 + static_cast<int>(below(s, kTopField)));
  }
}

TEST(SoftExtendedFastPaths, AgreeWithTheGeneralForms) {
  using Fast = bool (*)(Float80Fields, Float80Fields, Float80Fields&);
  using General = Result (*)(Float80, Float80);
  const struct {
    const char* name;
    Fast fast;
    General general;
  } operations[] = {
      {"add", detail::addNormal, detail::addGeneral},
      {"mul", detail::mulNormal, detail::mulGeneral},
      {"div", detail::divNormal, detail::divGeneral},
  };
  OperandSource s{std::mt19937_64{21}, {}};
  // Both arrays are indexed in the order of the operations table and need one element for each of
  // its rows.
  long taken[3] = {};
  long declined[3] = {};
  int failures = 0;
  for (int i = 0; i < 200000 * kSweepScale && failures < 10; ++i) {
    const Float80Fields a = firstOperand(s);
    const Float80Fields b = secondOperand(s, a);
    for (std::size_t k = 0; k < std::size(operations); ++k) {
      Float80Fields out{};
      // Declining is a correct answer, since the general form then does the work, so it is counted
      // and not treated as a failure.
      if (!operations[k].fast(a, b, out)) {
        ++declined[k];
        continue;
      }
      ++taken[k];
      const Result general = operations[k].general(float80Of(a), float80Of(b));
      // A fast path has no means of reporting a fault, so taking it where the general form reports
      // one is an error even if the bits agree.
      if (general.faults != kNoFault || !sameBits(float80Of(out), general.value)) {
        ++failures;
        ADD_FAILURE() << operations[k].name << " " << hex(float80Of(a)) << ", " << hex(float80Of(b))
                      << ": fast " << hex(float80Of(out)) << ", general " << hex(general.value);
      }
    }
  }
  // Both ways out of each fast path were taken often.
  for (std::size_t k = 0; k < std::size(operations); ++k) {
    // Without these limits a fast path that declined everything would pass with nothing compared.
    // When the loop stops early after ten failures, these checks may fail as well.
    EXPECT_GT(taken[k], 10000) << operations[k].name;
    EXPECT_GT(declined[k], 1000) << operations[k].name;
  }
}

// The store to single: its fast path (a normal single from a normal
// extended, or the overflow of the top field's rounding) against the
// general form, over the fields around the single's range.
TEST(SoftExtendedFastPaths, ToSingleAgreesWithTheGeneralForm) {
  OperandSource s{std::mt19937_64{22}, {}};
  int failures = 0;
  for (int i = 0; i < 200000 * kSweepScale && failures < 10; ++i) {
    // Seven fields around each end of the normal singles: 2^-129 to 2^-123 at the bottom and 2^124
    // to 2^130 at the top. One operand in four ignores this and takes a field from the whole range
    // between.
    const int field = below(s, 2) == 0 ? kBias - 126 - 3 + static_cast<int>(below(s, 7))
                                       : kBias + 127 - 3 + static_cast<int>(below(s, 7));
    const Float80Fields x =
        below(s, 4) == 0 ? normalOperand(s, kBias - 140 + static_cast<int>(below(s, 280)))
                         : normalOperand(s, field);
    const SingleResult fast = toSingle(x);
    const SingleResult general = detail::toSingleGeneral(float80Of(x));
    // Compares bits so that the sign of a zero from an underflow is checked too.
    if (bitCast<std::uint32_t>(fast.value) != bitCast<std::uint32_t>(general.value) ||
        fast.overflow != general.overflow) {
      ++failures;
      ADD_FAILURE() << hex(float80Of(x)) << ": fast " << std::hexfloat << fast.value << " "
                    << fast.overflow << ", general " << general.value << " " << general.overflow;
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)

bool sameResult(Result a, Result b) { return sameBits(a.value, b.value) && a.faults == b.faults; }

// Returns finite values only, because native() infers an overflow from an infinite result and
// would misread an infinite operand.
Float80 randomExtended(OperandSource& s) {
  const std::uint16_t sign = below(s, 2) == 0 ? 0 : 0x8000;
  const std::uint64_t m = randomSignificand(s) | 0x8000000000000000;
  int field = 0;
  switch (below(s, 7)) {
    case 0: return fromSingle(randomSingle(s));
    case 1: field = 1 + static_cast<int>(below(s, 32766)); break;
    case 2: field = 16383 - 80 + static_cast<int>(below(s, 160)); break;
    case 3: field = 16383 - 160 + static_cast<int>(below(s, 320)); break;
    case 4: {  // subnormal or the lowest normals
      field = static_cast<int>(below(s, 70));
      // Shifting right by at least one clears the leading bit, which makes a true subnormal and
      // not the second encoding of a normal number. A shift of 63 leaves exactly the smallest
      // subnormal.
      if (field == 0) return f80(sign, m >> (1 + below(s, 63)));  // shifts of 1 to 63
      break;
    }
    case 5: field = 32766 - static_cast<int>(below(s, 70)); break;
    default:
      // Reuses significands that came out of rounding, as chained expressions would. While the
      // pool is empty, a widened single takes its place.
      if (!s.earlierResults.empty()) {
        return s.earlierResults[below(s, s.earlierResults.size())];
      }
      return fromSingle(randomSingle(s));
  }
  return f80(static_cast<std::uint16_t>(sign | field), m);
}

// A second operand near the first in magnitude: exponent fields 0 to 140
// apart, to reach cancellation, ties and lost bits in sums.
Float80 nearbyExtended(OperandSource& s, Float80 a) {
  const int fieldA = a.signExponent & 0x7FFF;
  // Runs from 2 fields above the first operand down to 138 below it, well past the 64 bits of the
  // significand, so the smaller operand can end up wholly beneath the last bit.
  const int field = fieldA - static_cast<int>(below(s, 141)) + 2;
  const std::uint16_t sign = below(s, 2) == 0 ? 0 : 0x8000;
  std::uint64_t m = randomSignificand(s) | 0x8000000000000000;
  // Within two units of the first significand, so with equal fields and a subtraction almost
  // everything cancels. The sum may wrap or lose its leading bit, which the return statements
  // below set again.
  if (below(s, 4) == 0) m = a.significand + below(s, 5) - 2;  // cancellation
  // A field below 1 is expressed as a subnormal by shifting instead: field 0 shifts by 1 and field
  // -5 by 6. The cap at 63 matters because a shift by 64 or more is undefined.
  if (field <= 0) return f80(sign, (m | 0x8000000000000000) >> std::min(63, 1 - field));
  // Going higher would form an infinity or a NaN pattern, so the first operand is used again.
  if (field >= 0x7FFF) return a;
  return f80(static_cast<std::uint16_t>(sign | field), m | 0x8000000000000000);
}

void remember(OperandSource& s, Result r) {
  // Results with a fault are infinities or NaNs, which must not come back as operands.
  if (r.faults != kNoFault) return;
  constexpr std::size_t kPoolSize = 4096;
  if (s.earlierResults.size() < kPoolSize) {
    s.earlierResults.push_back(r.value);
  } else {
    // Once the pool is full a random entry is overwritten, which bounds the memory and keeps the
    // mix of old and recent results.
    s.earlierResults[below(s, kPoolSize)] = r.value;
  }
}

// Counts the operations a differential test compares and reports the first
// few disagreements in full.
struct Disagreements {
  long compared = 0;
  int count = 0;
  // Callers pass an empty string when the results agree, so the message is not formatted for each
  // of the many agreeing operations.
  void note(bool agree, const std::string& what) {
    ++compared;
    if (agree) return;
    if (++count <= 10) ADD_FAILURE() << what;
  }
};

// The copies below assume the 80-bit layout. Where long double is only a double, the build stops
// here instead of comparing against the wrong arithmetic.
static_assert(std::numeric_limits<long double>::digits == 64, "x87 extended long double");

// The format occupies ten bytes, the significand first and then the sign and exponent, as x86 is
// little-endian. The remaining bytes of long double are padding and are set to zero.
long double toNative(Float80 v) {
  long double r = 0;
  unsigned char bytes[sizeof r] = {};
  std::memcpy(bytes, &v.significand, 8);
  std::memcpy(bytes + 8, &v.signExponent, 2);
  std::memcpy(&r, bytes, sizeof r);
  return r;
}

// Reads just the ten meaningful bytes, since the padding has no defined content and would upset a
// comparison of bits.
Float80 fromNative(long double v) {
  unsigned char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  Float80 r{};
  std::memcpy(&r.significand, bytes, 8);
  std::memcpy(&r.signExponent, bytes + 8, 2);
  return r;
}

// The processor's result of one operation on finite operands, its faults read
// from the result and the operands (no traps are enabled): an infinite result
// from finite operands is an overflow, and a zero divisor is a division by
// zero, or invalid for 0 / 0.
Result native(char op, Float80 a, Float80 b) {
  const long double x = toNative(a);
  const long double y = toNative(b);
  long double r = 0;
  switch (op) {
    case '+': r = x + y; break;
    case '-': r = x - y; break;
    case '*': r = x * y; break;
    default: r = x / y; break;
  }
  std::uint8_t faults = kNoFault;
  // Has to come before the test for infinity, because a nonzero number divided by zero is infinite
  // too and would be taken for an overflow. The comparison with 0 also matches -0.
  if (op == '/' && y == 0) {
    faults = x == 0 ? kInvalid : kDivisionByZero;
  } else if (std::isinf(r)) {
    faults = kOverflow;
  }
  return {fromNative(r), faults};
}

void compareArithmetic(Disagreements& d, char op, Float80 a, Float80 b) {
  const Result soft = apply(op, a, b);
  const Result hard = native(op, a, b);
  const bool agree = sameResult(soft, hard);
  d.note(agree, agree ? std::string() : hex(a) + " " + op + " " + hex(b) + ": soft " + hex(soft) +
                                          ", processor " + hex(hard));
}

// Runs the rows on the processor without the software operations. If only the table test fails,
// the software is wrong, and if this one fails, the expected row is.
TEST(SoftExtendedDifferential, TableAgreesWithProcessor) {
  for (const ArithmeticCase& c : kArithmeticCases) {
    EXPECT_EQ(hex(native(c.op, c.a, c.b)), hex(Result{c.expected, c.faults})) << c.name;
  }
}

TEST(SoftExtendedDifferential, ArithmeticOnSingles) {
  OperandSource s{std::mt19937_64{1}, {}};
  Disagreements d;
  for (int i = 0; i < 250000 * kSweepScale; ++i) {
    const Float80 a = fromSingle(randomSingle(s));
    const Float80 b = fromSingle(randomSingle(s));
    for (const char op : {'+', '-', '*', '/'}) compareArithmetic(d, op, a, b);
  }
  EXPECT_EQ(d.count, 0) << "of " << d.compared;
}

// Results of the four operations go into the pool and can return as operands of later rounds. The
// extra operand near a is used for sums and differences only, where closeness in magnitude is what
// matters.
TEST(SoftExtendedDifferential, ArithmeticOnExtendedAndEarlierResults) {
  OperandSource s{std::mt19937_64{2}, {}};
  Disagreements d;
  for (int i = 0; i < 250000 * kSweepScale; ++i) {
    const Float80 a = randomExtended(s);
    const Float80 b = randomExtended(s);
    for (const char op : {'+', '-', '*', '/'}) {
      compareArithmetic(d, op, a, b);
      remember(s, apply(op, a, b));
    }
    const Float80 c = nearbyExtended(s, a);
    compareArithmetic(d, '+', a, c);
    compareArithmetic(d, '-', a, c);
  }
  EXPECT_EQ(d.count, 0) << "of " << d.compared;
}

TEST(SoftExtendedDifferential, PseudoSubnormalOperands) {
  OperandSource s{std::mt19937_64{3}, {}};
  Disagreements d;
  for (int i = 0; i < 20000; ++i) {
    // Field 0 with the leading bit set, the second encoding of the lowest normal numbers. The
    // processor accepts it and returns the usual encoding, and the software must match.
    const Float80 a = f80(below(s, 2) == 0 ? 0x0000 : 0x8000, s.rng() | 0x8000000000000000);
    const Float80 b = randomExtended(s);
    for (const char op : {'+', '-', '*', '/'}) {
      compareArithmetic(d, op, a, b);
      // Both orders are tried because subtraction and division treat their operands differently.
      compareArithmetic(d, op, b, a);
    }
  }
  EXPECT_EQ(d.count, 0) << "of " << d.compared;
}

// Extended values around the rounding points of a narrower format: a random
// significand of `bits` bits followed by a tail that is zero, exactly half,
// just below or above half, or random.
Float80 nearNarrowerTie(OperandSource& s, int bits, int lowestField, int highestField) {
  // The callers pass 1 to 63 bits, which leaves at least one tail bit. For 24 bits the tail is 40
  // bits and half is 0x8000000000, so a head of 1 gives the tie 0x8000008000000000.
  const int tailBits = 64 - bits;
  const std::uint64_t half = std::uint64_t{1} << (tailBits - 1);
  const std::uint64_t tails[] = {0, half, half - 1, half + 1, s.rng() & ((half << 1) - 1)};
  // Clears the tail and forces the leading bit, so the value is normal and the chosen tail decides
  // how it rounds.
  const std::uint64_t head = (s.rng() | 0x8000000000000000) & ~((half << 1) - 1);
  const int field = lowestField + static_cast<int>(below(s, static_cast<std::uint64_t>(
                                                                highestField - lowestField + 1)));
  const std::uint16_t sign = below(s, 2) == 0 ? 0 : 0x8000;
  return f80(static_cast<std::uint16_t>(sign | field), head | tails[below(s, 5)]);
}

TEST(SoftExtendedDifferential, ToSingleAndToDouble) {
  OperandSource s{std::mt19937_64{4}, {}};
  Disagreements d;
  const auto checkSingle = [&d](Float80 v) {
    const SingleResult soft = toSingle(v);
    const auto hard = static_cast<float>(toNative(v));
    // Operands are finite, so the flag has to be set exactly when the processor's result is
    // infinite.
    const bool agree = bitsOf(soft.value) == bitsOf(hard) && soft.overflow == std::isinf(hard);
    d.note(agree, agree ? std::string() : "toSingle " + hex(v));
  };
  const auto checkDouble = [&d](Float80 v) {
    const bool agree = bitsOf(toDouble(v)) == bitsOf(static_cast<double>(toNative(v)));
    d.note(agree, agree ? std::string() : "toDouble " + hex(v));
  };
  for (int i = 0; i < 400000 * kSweepScale; ++i) {
    // Single: subnormal range (fields down to 2^-152) to beyond 2^128.
    checkSingle(nearNarrowerTie(s, 24, 16383 - 152, 16383 + 129));
    // Below 2^-126 a single keeps fewer bits: at 2^-130 only 20 remain above 2^-149. Drawing the
    // width at random places ties at those higher positions too.
    checkSingle(nearNarrowerTie(s, 1 + static_cast<int>(below(s, 24)), 16383 - 152, 16383 - 126));
    checkSingle(randomExtended(s));
    checkDouble(nearNarrowerTie(s, 53, 16383 - 1077, 16383 + 1025));
    checkDouble(nearNarrowerTie(s, 1 + static_cast<int>(below(s, 53)), 16383 - 1077, 16383 - 1022));
    checkDouble(randomExtended(s));
  }
  // The overflow edge 2^128 - 2^103 and its neighbours.
  for (const std::uint64_t m : {0xFFFFFF7FFFFFFFFF, 0xFFFFFF8000000000, 0xFFFFFF8000000001}) {
    // The middle pattern is the tie itself and goes up to infinity. The one below it must give the
    // largest single without overflow.
    checkSingle(f80(0x407E, m));
    checkSingle(f80(0xC07E, m));
  }
  EXPECT_EQ(d.count, 0) << "of " << d.compared;
}

TEST(SoftExtendedDifferential, FromSingle) {
  OperandSource s{std::mt19937_64{5}, {}};
  Disagreements d;
  const auto check = [&d](std::uint32_t bits) {
    const float v = bitCast<float>(bits);
    const bool agree = sameBits(fromSingle(v), fromNative(static_cast<long double>(v)));
    d.note(agree, agree ? std::string() : "fromSingle " + std::to_string(bits));
  };
#ifdef ZEPRA_LONG_SWEEPS
  // The counter is 64 bits wide because a 32-bit one would satisfy the condition for every value
  // and the loop would not end.
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFF; ++bits) {
    // Leaves out the infinities and NaNs, which randomSingle() does not produce for the short run
    // either.
    if ((bits & 0x7F800000) != 0x7F800000) check(static_cast<std::uint32_t>(bits));
  }
#else
  for (int i = 0; i < 1000000; ++i) check(bitsOf(randomSingle(s)));
#endif
  EXPECT_EQ(d.count, 0) << "of " << d.compared;
}

TEST(SoftExtendedDifferential, WholeNumbersAndComparison) {
  OperandSource s{std::mt19937_64{6}, {}};
  Disagreements d;
  const auto check = [&d](Float80 v, Float80 other) {
    const long double n = toNative(v);
    const bool floorAgrees = sameBits(floorWhole(v), fromNative(std::floor(n)));
    d.note(floorAgrees, floorAgrees ? std::string() : "floorWhole " + hex(v));

    const WholeResult soft = roundToWhole(v);
    // Includes the lower limit and excludes the upper one, because -32768.5 rounds to the even
    // -32768 and 32767.5 to the even 32768.
    const bool inRange = n >= -32768.5L && n < 32767.5L;
    const long double nearest = std::nearbyint(n);  // ties to even in the default mode
    // The value is compared only inside the range. The order of the tests also keeps nearest from
    // being converted to 16 bits when it does not fit, which would be undefined.
    const bool roundAgrees = soft.invalid == !inRange &&
                             (!inRange || soft.value == static_cast<std::int16_t>(nearest));
    d.note(roundAgrees, roundAgrees ? std::string() : "roundToWhole " + hex(v));

    const long double m = toNative(other);
    const int expected = n < m ? -1 : (n > m ? 1 : 0);
    const bool compareAgrees = compare(v, other) == expected;
    d.note(compareAgrees, compareAgrees ? std::string() : "compare " + hex(v) + " " + hex(other));
  };
  for (int i = 0; i < 300000 * kSweepScale; ++i) {
    // Halves and quarters around the range edges, and values with a tail.
    const auto quarters = static_cast<long>(below(s, 4 * 70000)) - 4 * 35000;
    // Covers -35000 to 34999.75 in steps of a quarter. Each is exact in a single, so ties and
    // their near misses occur on both sides of the 16-bit limits.
    const Float80 quarter = fromSingle(static_cast<float>(quarters) * 0.25f);
    check(quarter, quarter);
    // Magnitudes from 1/8 to just under 2^18, with the fraction cut at a random bit so that halves
    // and values just beside them turn up at every size.
    const Float80 near = nearNarrowerTie(s, 1 + static_cast<int>(below(s, 63)), 16383 - 3,
                                         16383 + 17);
    check(near, nearbyExtended(s, near));
    const Float80 any = randomExtended(s);
    check(any, randomExtended(s));
  }
  // The two limits and values just beside them, then both zeros, for which floorWhole() must keep
  // the sign.
  const Float80 edges[] = {f80(0xC00E, 0x8000800000000000), f80(0xC00E, 0x8000800000000001),
                           f80(0xC00E, 0x80007FFFFFFFFFFF), f80(0x400D, 0xFFFF000000000000),
                           f80(0x400D, 0xFFFEFFFFFFFFFFFF), kMinusZero, kPlusZero};
  for (const Float80 e : edges) check(e, kMinusZero);
  EXPECT_EQ(d.count, 0) << "of " << d.compared;
}

#endif  // x86

}  // namespace
}  // namespace zepra::soft
