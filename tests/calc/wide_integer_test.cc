/*
 * Checks fixed-width unsigned arithmetic against independent results: hand-worked tables for the
 * rounded shifts, the compiler's 128-bit type for the piecewise product and quotient, and BigInt
 * for four-limb values. The tables pin exact ties and shift counts at or past the word size, while
 * the sweeps mix edge operands with generated ones. Each sweep seeds its own generator with a
 * constant, and the standard fixes that generator's sequence, so a failing operand set comes back
 * on the next run. Four-limb values reach BigInt through one conversion, so its limb order
 * underlies each of those comparisons.
 */
#include "calc/wide_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "tests/support/big_int.h"

namespace zepra {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kAll = ~std::uint64_t{0};

// Streams have no standard output for a 128-bit integer, so the two halves are printed as 16
// digits each. The fixed width makes equal strings mean equal values, and the 32 digits with their
// terminator fit the buffer.
std::string hex(Uint128 v) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llX%016llX", static_cast<unsigned long long>(v >> 64),
                static_cast<unsigned long long>(v));
  return text;
}

// A built-in shift by 64 or more is undefined in C++, so those counts need rows of their own.
// Shifting by 64 compares the value with one half: 2^63 is a tie and goes to the even 0, 2^63 + 1
// goes to 1. By 65, even the largest value stays under one half and gives 0.
TEST(ShiftRightNearestEven, SixtyFourBitsAtEveryEdge) {
  const struct {
    std::uint64_t v;
    int shift;
    std::uint64_t expected;
  } cases[] = {
      {5, 0, 5},        {5, 1, 2},        {7, 1, 4},         {6, 2, 2},          {10, 2, 2},
      {11, 2, 3},       {9, 2, 2},        {kTop, 63, 1},     {3 * (kTop >> 1), 63, 2},
      {kAll, 63, 2},    {kTop, 64, 0},    {kTop + 1, 64, 1}, {kAll, 64, 1},      {kAll, 65, 0},
      {kAll, 1000, 0},  {0, 64, 0},       {1, 1, 0},         {3, 1, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shiftRightNearestEven(c.v, c.shift), c.expected) << c.v << " >> " << c.shift;
  }
}

TEST(ShiftRightNearestEven, HundredTwentyEightBitsAtEveryEdge) {
  const Uint128 one = 1;
  const struct {
    Uint128 v;
    int shift;
    Uint128 expected;
  } cases[] = {
      {(one << 64) | kTop, 64, 2},        // 1.5 -> 2
      {(one << 65) | kTop, 64, 2},        // 2.5 -> 2
      {(one << 65) | kTop | 1, 64, 3},    // just above 2.5
      {(Uint128{3} << 64) | kTop, 64, 4},  // 3.5 -> 4
      {one << 127, 127, 1},
      {one << 127, 128, 0},                // exactly one half of 1 -> 0
      {(one << 127) + 1, 128, 1},
      {~Uint128{0}, 128, 1},
      {~Uint128{0}, 129, 0},
      {~Uint128{0}, 64, one << 64},        // rounds up into bit 64
      {~Uint128{0}, 0, ~Uint128{0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(shiftRightNearestEven(c.v, c.shift)), hex(c.expected)) << hex(c.v) << " >> " << c.shift;
  }
}

using Wide = WideUnsigned<4>;

// Limb 0 is the least significant, so the sum starts at limb 3 and moves up 64 bits before each
// lower limb is added.
test::BigInt big(const Wide& value) {
  test::BigInt sum;
  for (int i = 3; i >= 0; --i) sum = (sum << 64) + test::bigFromU64(value.limb[static_cast<std::size_t>(i)]);
  return sum;
}

// Limbs drawn from the values where carries, borrows and ties happen.
std::uint64_t limb(std::mt19937_64& random) {
  // Two of the six outcomes reach the default, so about a third of the limbs are full random
  // words. Uniform draws alone would almost never give 0 or all ones.
  switch (random() % 6) {
    case 0: return 0;
    case 1: return kAll;
    case 2: return kTop;
    case 3: return random() % 4;
    default: return random();
  }
}

// The product in 32-bit pieces against the compiler's 128-bit one, with
// every carry between the pieces.
TEST(MultiplyWideByPieces, AgreesWithTheWideProduct) {
  auto check = [](std::uint64_t a, std::uint64_t b) {
    const Uint128 product = Uint128{a} * b;
    const WideProduct got = multiplyWideByPieces(a, b);
    EXPECT_TRUE(got.hi == static_cast<std::uint64_t>(product >> 64) &&
                got.lo == static_cast<std::uint64_t>(product))
        << a << " * " << b;
  };
  // The largest pair, all ones squared, is 2^128 - 2^65 + 1, so the high half must be 2^64 - 2 and
  // the low half 1.
  const std::uint64_t edges[] = {0, 1, 0xFFFFFFFF, std::uint64_t{1} << 32, kTop, kAll,
                                 0xFFFFFFFF00000000, 0x00000000FFFFFFFF | kTop};
  for (const std::uint64_t a : edges) {
    for (const std::uint64_t b : edges) check(a, b);
  }
  std::mt19937_64 rng(22);
  // The growing shift takes the second factor from 64 bits down to a single bit.
  for (int i = 0; i < 1000000; ++i) check(rng(), rng() >> (i % 64));
}

// The long division in 32-bit digits against the compiler's 128-bit one:
// divisors whose low half makes the first digit estimates too large (by 1
// and by 2), the largest dividends, and random operands of every size.
TEST(DivideWideByDigits, AgreesWithTheWideQuotient) {
  auto check = [](std::uint64_t hi, std::uint64_t lo, std::uint64_t divisor) {
    const Uint128 dividend = (Uint128{hi} << 64) | lo;
    const QuotientRemainder got = divideWideByDigits(hi, lo, divisor);
    const auto quotient = static_cast<std::uint64_t>(dividend / divisor);
    const auto remainder = static_cast<std::uint64_t>(dividend % divisor);
    EXPECT_TRUE(got.quotient == quotient && got.remainder == remainder)
        << hex(dividend) << " / " << divisor << ": " << got.quotient << " r " << got.remainder;
  };
  const std::uint64_t divisors[] = {kTop,       kTop + 1,   kAll,     kTop | 0xFFFFFFFF,
                                    0x80000001FFFFFFFF, 0xFFFFFFFF00000000, 0xC000000000000000,
                                    0x8000000080000000};
  for (const std::uint64_t d : divisors) {
    // The high word stays below the divisor, otherwise the quotient would not fit in 64 bits. At
    // the limit, hi = d - 1 with lo all ones is d x 2^64 - 1, which gives quotient 2^64 - 1 and
    // remainder d - 1.
    for (const std::uint64_t hi : {std::uint64_t{0}, std::uint64_t{1}, d >> 1, d - 1}) {
      for (const std::uint64_t lo : {std::uint64_t{0}, std::uint64_t{1}, kTop, kAll}) check(hi, lo, d);
    }
  }
  std::mt19937_64 rng(21);
  for (int i = 0; i < 2000000; ++i) {
    // Setting the top bit keeps the random divisors normalized like the listed ones, and the
    // modulo below keeps the high word under the divisor.
    const std::uint64_t d = rng() | kTop;
    const std::uint64_t hi = rng() % d;
    std::uint64_t lo = rng();
    if (i % 4 == 0) lo &= 0xFFFFFFFF00000000;  // exact quotients now and then
    check(hi, lo, d);
  }
}

TEST(WideUnsigned, AgreesWithBigIntegers) {
  std::mt19937_64 random(77);
  // Four limbs hold 256 bits, so products and doublings that run over are compared by their
  // remainder modulo 2^256.
  const test::BigInt modulus = test::bigFromU64(1) << 256;
  for (int i = 0; i < 20'000 / test::kSweepDivisor; ++i) {
    Wide a{{limb(random), limb(random), limb(random), limb(random)}};
    // Starting from a copy gives pairs with equal upper limbs, where the comparison is decided
    // further down, and sometimes fully equal pairs.
    Wide b = a;
    for (auto& word : b.limb) {
      if (random() % 2 == 0) word = limb(random);  // shares some limbs with a
    }
    const std::string where = test::toDecimal(big(a)) + " / " + test::toDecimal(big(b));

    EXPECT_EQ(lessThan(a, b), big(a) < big(b)) << where;
    EXPECT_EQ(bitLength(a), test::bitLength(big(a))) << where;
    // The subtraction needs the larger value first to stay non-negative. From here on a is the
    // larger one, while the failure text keeps the order from before the swap.
    if (lessThan(a, b)) std::swap(a, b);
    Wide difference = a;
    subtract(difference, b);
    ASSERT_EQ(big(difference), big(a) - big(b)) << where;

    const std::uint64_t factor = limb(random);
    Wide product = a;
    multiplySmall(product, factor);
    ASSERT_EQ(big(product), test::divide(big(a) * test::bigFromU64(factor), modulus).remainder) << where;
    Wide twice = a;
    doubleValue(twice);
    ASSERT_EQ(big(twice), test::divide(big(a) << 1, modulus).remainder) << where;

    const int bit = static_cast<int>(random() % 256);
    EXPECT_EQ(bitAt(a, bit), test::testBit(big(a), bit)) << where << " bit " << bit;
    EXPECT_EQ(anyBitBelow(a, bit), test::anyBitBelow(big(a), bit)) << where << " below " << bit;
    EXPECT_EQ(bitsFrom(a, bit), test::low64(big(a) >> bit)) << where << " from " << bit;
    EXPECT_EQ(big(powerOfTwo<4>(bit)), test::bigFromU64(1) << bit);

    // Rounded shifts of a value cut to at most 64 bits above the shift.
    const int shift = 1 + static_cast<int>(random() % 190);
    Wide cut = a;
    // Keeps the bits below shift + 64, so the quotient before rounding fits in 64 bits. For shift
    // 100, limbs 0 and 1 stay whole, limb 2 keeps its low 36 bits and limb 3 is cleared.
    for (std::size_t w = 0; w < 4; ++w) {
      const int low = static_cast<int>(w) * 64;
      const int keep = shift + 64 - low;  // bits of this limb that may stay
      if (keep <= 0) cut.limb[w] = 0;
      else if (keep < 64) cut.limb[w] &= (std::uint64_t{1} << keep) - 1;
    }
    const test::BigInt exact = big(cut);
    const test::BigInt floor = exact >> shift;
    // Round to nearest even, spelled out: the highest dropped bit says at least half, any lower
    // one says more than half, and a tie goes up only from an odd floor. With shift 2, 10 stays at
    // 2 and 11 becomes 3. The shift is at least 1, so bit shift - 1 exists.
    const bool half = test::testBit(exact, shift - 1);
    const bool rest = test::anyBitBelow(exact, shift - 1);
    const bool up = half && (rest || test::testBit(floor, 0));
    const Uint128 rounded = shiftRightNearestEven(cut, shift);
    const test::BigInt expected = up ? floor + test::bigFromU64(1) : floor;
    // The upper word is nonzero only when a floor of 64 ones rounds up to 2^64, a carry that the
    // lower word alone would show as 0.
    ASSERT_EQ(static_cast<std::uint64_t>(rounded >> 64), test::low64(expected >> 64)) << where << " >> " << shift;
    ASSERT_EQ(static_cast<std::uint64_t>(rounded), test::low64(expected)) << where << " >> " << shift;
  }
}

}  // namespace
}  // namespace zepra
