/*
 * Checks the 80-bit extended arithmetic in two ways: against hand-worked values at ties, range
 * limits and faults, then against an exact reference on random operands. Operands enter by
 * widening a single or from raw bits, and results are compared as bit patterns, so a wrong last
 * bit or a wrong sign of zero shows. Faults arrive as exceptions; small wrappers turn them into
 * values, which lets a test compare the kind of fault just as it compares a result. The arithmetic
 * mode has to be set before any of this runs, so each test goes through the fixture. The random
 * generators have fixed seeds, and a failing case therefore comes up again on the next run.
 */
#include "calc/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <type_traits>

#include "calc/arithmetic_mode.h"
#include "calc/bit_cast.h"
#include "tests/support/calc_bits.h"
#include "tests/support/calc_reference.h"

namespace zepra {
namespace {

class ExtendedTest : public ::testing::Test {
 protected:
  // Runs before each test body, so no test depends on the mode that an earlier one left behind.
  void SetUp() override { setArithmeticMode(); }
};

// 2^exponent as an extended value (normal range).
Extended powerOfTwo(int exponent) {
  // The format stores its leading 1 explicitly, hence the top bit of the significand, and biases
  // the exponent by 16383: powerOfTwo(-40) has the exponent field 16343. The argument must stay
  // within -16382 to 16383, or the field leaves the normal range.
  return Extended::fromBits({0x8000000000000000u, static_cast<std::uint16_t>(16383 + exponent)});
}

// Runs the operation for its fault alone and drops the result; nullopt means that nothing was
// thrown. Exceptions of other types pass through and fail the test. Since it also expects the
// fault to be unattributed, it does not suit code wrapped in attributeFaults.
template <class Operation>
std::optional<FaultKind> faultOf(Operation operation) {
  try {
    operation();
  } catch (const ArithmeticFault& fault) {
    EXPECT_EQ(fault.operation, FaultOperation::Unattributed);
    return fault.kind;
  }
  return std::nullopt;
}

TEST_F(ExtendedTest, RoundToWholeGoesToTheNearestTiesToEven) {
  const struct {
    float x;
    // The ties show the rule in both directions: 1374.5 goes down to 1374 and 1375.5 up to 1376,
    // both even. -32768.5 is a tie as well, and rounding to the even -32768 keeps it in range.
    std::int16_t whole;
  } cases[] = {{1374.5f, 1374},
               {1375.5f, 1376},
               {0.5f, 0},
               {1.5f, 2},
               {-2.5f, -2},
               {9999.5f, 10000},
               {9999.4990234375f, 9999},
               {-0.5f, 0},
               {-32768.5f, -32768},
               {32767.25f, 32767}};
  for (const auto& c : cases) {
    EXPECT_EQ(roundToWhole(widen(c.x)), c.whole) << c.x;
    EXPECT_EQ(roundToWhole(c.x), c.whole) << c.x << " as a single";
  }
}

TEST_F(ExtendedTest, RoundToWholeRangeIsMinus32768HalfUpTo32767Half) {
  // 32767.5 itself ties to the even 32768, which is out of range, so the top limit is exclusive
  // while the bottom one, -32768.5, is inclusive. The 2^-40 step survives only in the extended
  // format; singles near 32767.5 are 2^-9 apart.
  const Extended justBelowTop = widen(32767.5f) - powerOfTwo(-40);
  EXPECT_EQ(roundToWhole(justBelowTop), 32767);
  const Extended justBelowBottom = widen(-32768.5f) - powerOfTwo(-40);
  EXPECT_EQ(faultOf([&] { roundToWhole(justBelowBottom); }), FaultKind::InvalidOperation);
  EXPECT_EQ(faultOf([] { roundToWhole(widen(32767.5f)); }), FaultKind::InvalidOperation);
  EXPECT_EQ(faultOf([] { roundToWhole(widen(1e30f)); }), FaultKind::InvalidOperation);
  EXPECT_EQ(faultOf([] { roundToWhole(widen(std::numeric_limits<float>::quiet_NaN())); }),
            FaultKind::InvalidOperation);
  // The same limits for a single rounded directly.
  EXPECT_EQ(roundToWhole(std::nextafter(32767.5f, 0.0f)), 32767);
  // The next single below is -32768.50390625, past the tie, so it rounds to -32769 and faults.
  EXPECT_EQ(faultOf([] { roundToWhole(std::nextafter(-32768.5f, -1e9f)); }),
            FaultKind::InvalidOperation);
  for (const float x : {32767.5f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(faultOf([&] { roundToWhole(x); }), FaultKind::InvalidOperation) << x;
  }
}

TEST_F(ExtendedTest, FloorWholeTakesTheExtendedValueItself) {
  // 269 / 6 is 44.83..., so the floor is 44. The -0.5 case separates a floor, which gives -1, from
  // truncation, which would give zero.
  EXPECT_TRUE(sameSingle(toSingle(floorWhole(widen(269) / widen(6))), 44));
  EXPECT_TRUE(sameSingle(toSingle(floorWhole(widen(-0.5f))), -1));
  // 45 - 2^-40 would round to 45 as a single; its floor is 44.
  EXPECT_TRUE(sameSingle(toSingle(floorWhole(widen(45) - powerOfTwo(-40))), 44));
  // No range limit.
  EXPECT_TRUE(sameSingle(toSingle(floorWhole(widen(1e30f))), 1e30f));
}

TEST_F(ExtendedTest, SquareIsTheExactSquareOfASingle) {
  EXPECT_TRUE(sameSingle(toSingle(square(widen(-3))), 9));
  EXPECT_TRUE(sameSingle(toSingle(square(widen(0))), 0));
  // (1 + 2^-23)^2 = 1 + 2^-22 + 2^-46 needs 47 bits: kept exactly.
  const Extended x = widen(1 + 0x1p-23f);
  // Bit 63 stands for 1 here, so 2^-22 is bit 41 and 2^-46 is bit 17, the two lower digits set in
  // the significand; the exponent field 0x3FFF means 2^0.
  EXPECT_EQ(square(x).bits(), (ExtendedBits{0x8000020000020000u, 0x3FFF}));
}

TEST_F(ExtendedTest, ToSingleRoundsToNearestEvenWithGradualUnderflow) {
  EXPECT_TRUE(sameSingle(toSingle(widen(1) * widen(1000)), 1000));
  // 1 + 2^-24 is halfway: to the even 1; a little more goes up.
  EXPECT_TRUE(sameSingle(toSingle(widen(1) + widen(0x1p-24f)), 1));
  // The added 2^-60 fits in the 64-bit significand but not in a double. A path through double
  // would drop it, see a tie and return 1.
  EXPECT_TRUE(sameSingle(toSingle((widen(1) + widen(0x1p-24f)) + powerOfTwo(-60)), 1 + 0x1p-23f));
  // Below the normal range the quantum stays 2^-149.
  const Extended tiny = widen(0x1p-149f);
  // In units of 2^-149 the next four products are 0.5, 1.5, 0.75 and -0.25. The first two are ties
  // and go to the even 0 and 2; the last becomes a zero that keeps its minus sign.
  EXPECT_TRUE(sameSingle(toSingle(tiny * widen(0.5f)), 0));
  EXPECT_TRUE(sameSingle(toSingle(tiny * widen(1.5f)), 0x1p-148f));
  EXPECT_TRUE(sameSingle(toSingle(tiny * widen(0.75f)), 0x1p-149f));
  EXPECT_TRUE(sameSingle(toSingle(tiny * widen(-0.25f)), -0.0f));
  // (2 - 2^-22)(1 + 2^-23) is 2 - 2^-45, so the product lies just under 2^-126 and rounding
  // carries it from the subnormals up to the smallest normal single.
  EXPECT_TRUE(sameSingle(toSingle(widen(0x1.fffffcp-127f) * widen(1 + 0x1p-23f)), 0x1p-126f));
}

TEST_F(ExtendedTest, ToSingleOverflowsFromTwoToThe128MinusTwoToThe103) {
  // The largest single is 2^128 - 2^104; adding 2^103 gives the point halfway to 2^128. That tie
  // goes to the even neighbour, 2^128, which no single can hold. Extended values are 2^64 apart
  // here, so justBelow is the very next one down.
  const Extended threshold = widen(0x1.fffffep127f) + powerOfTwo(103);
  const Extended justBelow = threshold - powerOfTwo(64);
  EXPECT_TRUE(sameSingle(toSingle(justBelow), 0x1.fffffep127f));
  EXPECT_EQ(faultOf([&] { toSingle(threshold); }), FaultKind::Overflow);
  EXPECT_EQ(faultOf([&] { toSingle(widen(0) - threshold); }), FaultKind::Overflow);
  EXPECT_EQ(faultOf([] { toSingle(widen(1e36f) * widen(1000)); }), FaultKind::Overflow);
}

TEST_F(ExtendedTest, FaultsAreFoundBeforeTheResultIsUsed) {
  // The results are discarded on purpose: the operator itself must throw, not some later use of
  // its value. A zero divisor counts as DivisionByZero only under a finite nonzero dividend; 0 / 0
  // and a NaN over zero are InvalidOperation.
  EXPECT_EQ(faultOf([] { widen(1) / widen(0); }), FaultKind::DivisionByZero);
  EXPECT_EQ(faultOf([] { widen(-1) / widen(-0.0f); }), FaultKind::DivisionByZero);
  EXPECT_EQ(faultOf([] { widen(0) / widen(0); }), FaultKind::InvalidOperation);
  const Extended nan = widen(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(faultOf([&] { nan + widen(1); }), FaultKind::InvalidOperation);
  EXPECT_EQ(faultOf([&] { widen(0) * nan; }), FaultKind::InvalidOperation);
  EXPECT_EQ(faultOf([&] { nan / widen(0); }), FaultKind::InvalidOperation);
  const Extended huge = powerOfTwo(16000);
  EXPECT_EQ(faultOf([&] { huge* huge; }), FaultKind::Overflow);
  EXPECT_EQ(faultOf([&] { huge / powerOfTwo(-1000); }), FaultKind::Overflow);
  // Each product is 2^16383 and still fits, so the overflow comes from the sum, 2^16384.
  EXPECT_EQ(faultOf([&] { (huge * powerOfTwo(383)) + (huge * powerOfTwo(383)); }),
            FaultKind::Overflow);
}

TEST_F(ExtendedTest, DeferredTestsLeaveEveryFaultInTheResult) {
  constexpr Widen<FaultTests::deferred> deferred;
  const auto isInfinite = [](float x) { return std::isinf(x); };
  EXPECT_TRUE(isInfinite(toSingle(deferred(1) / deferred(0))));
  EXPECT_TRUE(isInfinite(toSingle(deferred(-1) / deferred(-0.0f))));
  EXPECT_TRUE(std::isnan(toSingle(deferred(0) / deferred(0))));
  EXPECT_TRUE(isInfinite(toSingle(deferred(1e36f) * deferred(1000))));  // beyond the single range
  // The type is spelled out so that each square can be assigned back to the same variable. Seven
  // squarings take the exponent from 127 to 127 * 128 = 16256, inside the extended range; one more
  // would give 32512, beyond it.
  BoundedExtended<kExtendedBoundExponent, FaultTests::deferred> power = deferred(0x1p127f);
  for (int squaring = 0; squaring < 7; ++squaring) power = power * power;  // 2^16256
  // Times zero: zero for a finite value, a NaN for an infinity.
  EXPECT_TRUE(sameSingle(toSingle(power * deferred(0)), 0));
  EXPECT_TRUE(std::isnan(toSingle((power * power) * deferred(0))));  // beyond the extended range
  // Where nothing faults, the figures are those of the tested operations.
  EXPECT_TRUE(sameSingle(toSingle(deferred(1) / deferred(3)), toSingle(widen(1) / widen(3))));
  EXPECT_TRUE(sameSingle(toSingle((deferred(0.1f) - deferred(3)) * deferred(7)),
                         toSingle((widen(0.1f) - widen(3)) * widen(7))));
  // A whole number out of the 16-bit range rounds out of it.
  const struct {
    float value;
    bool fits;
  } wholes[] = {{32767.4f, true},  {32767.5f, false}, {-32768.5f, true},
                {-32768.75f, false}, {1e10f, false},   {std::nanf(""), false},
                {std::numeric_limits<float>::infinity(), false}};
  for (const auto& whole : wholes) {
    // The untested rounding throws nothing, so a caller has only the range of the returned number
    // to go by. NaN and infinity must therefore also come out as a number that does not fit.
    EXPECT_EQ(fitsSixteenBits(roundToWholeUntested(whole.value)), whole.fits) << whole.value;
  }
}

TEST_F(ExtendedTest, ANonFiniteSingleIsCaughtByTheNextTest) {
  // Sums and products of singles go untested; what they carry along is caught
  // where the expression is tested.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The infinity came in as an operand, so the test reports InvalidOperation here, not the
  // Overflow that a finite product too large for a single would get.
  EXPECT_EQ(faultOf([&] { toSingle(widen(inf) * widen(2)); }), FaultKind::InvalidOperation);
  EXPECT_EQ(faultOf([&] { toSingle(widen(nan) + widen(1)); }), FaultKind::InvalidOperation);
  EXPECT_EQ(faultOf([&] { widen(1) / (widen(inf) * widen(3)); }), FaultKind::InvalidOperation);
  EXPECT_EQ(faultOf([&] { widen(inf) / widen(3); }), FaultKind::InvalidOperation);
  EXPECT_EQ(faultOf([&] { floorWhole(widen(nan)); }), FaultKind::InvalidOperation);
  EXPECT_EQ(faultOf([] {
              Extended::fromBits({0xC000000000000000u, 0x7FFF});
            }),
            FaultKind::InvalidOperation);
  // The exponent field is that of an ordinary number, but the leading bit of the significand is
  // clear, which no normal value has.
  EXPECT_EQ(faultOf([] {
              Extended::fromBits({0x4000000000000000u, 0x3FFF});
            }),
            FaultKind::InvalidOperation);  // unnormal
}

// The bounds that decide which operations need no test.
static_assert(std::is_same_v<decltype(widen(1) * widen(1)), BoundedExtended<256>>);
// Singles lie below 2^128. A product adds the bounds, 128 + 128 = 256, and a sum takes the larger
// one plus 1, hence 257.
static_assert(std::is_same_v<decltype(widen(1) + widen(1) * widen(1)), BoundedExtended<257>>);
// A quotient gets no bound from its operands, since the divisor may be tiny or zero.
static_assert(std::is_same_v<decltype(widen(1) / widen(1)), Extended>);
static_assert(std::is_same_v<decltype(Extended() * widen(1)), Extended>);
// 16383 + 1 would pass the top of the extended range, so the sum falls back to Extended. The
// product below it reaches exactly 16000 + 383 = 16383 and stays bounded.
static_assert(std::is_same_v<decltype(BoundedExtended<16383>() + widen(1)), Extended>);
static_assert(std::is_same_v<decltype(BoundedExtended<16000>() * BoundedExtended<383>()),
                             BoundedExtended<16383>>);

TEST_F(ExtendedTest, UnderflowAndInexactResultsAreNoFaults) {
  // The square, 2^-32000, lies far below the smallest extended value and must become zero quietly.
  const Extended small = powerOfTwo(-16000);
  EXPECT_EQ(faultOf([&] { EXPECT_TRUE(sameSingle(toSingle(small * small), 0)); }), std::nullopt);
  EXPECT_EQ(faultOf([] { toSingle(widen(1) / widen(3)); }), std::nullopt);
  EXPECT_EQ(faultOf([] { toSingle(widen(0x1p-149f) / widen(4)); }), std::nullopt);
  EXPECT_EQ(faultOf([] { widen(0) / widen(5); }), std::nullopt);
}

TEST_F(ExtendedTest, AttributeFaultsNamesTheModelOperation) {
  try {
    attributeFaults(FaultOperation::DcResistance, [] { return toSingle(widen(1) / widen(0)); });
    // Without this the test would pass when nothing is thrown, because the expectations on the
    // fault sit in the handler.
    FAIL() << "no fault";
  } catch (const ArithmeticFault& fault) {
    EXPECT_EQ(fault.kind, FaultKind::DivisionByZero);
    EXPECT_EQ(fault.operation, FaultOperation::DcResistance);
  }
  EXPECT_EQ(attributeFaults(FaultOperation::DcResistance, [] { return 7; }), 7);
}

TEST_F(ExtendedTest, MidpointTieKeepsEveryBitInsideTheExpression) {
  // ((high - low) / 2) + low with low 1688.5 and high the next single above:
  // exactly 1688.5 + 2^-14 in the extended format, halfway between two
  // singles; stored as the even 1688.5.
  const Extended low = widen(1688.5f);
  // The bounds are neighbouring singles, 2^-13 apart. The second pair lies on the other side of
  // 1688.5 and ties to it too, so a stored midpoint can equal either its lower or its upper bound.
  const Extended high = widen(1688.5001220703125f);
  const Extended midpoint = ((high - low) / widen(2)) + low;
  EXPECT_EQ(midpoint.bits(), (ExtendedBits{0xD310008000000000u, 0x4009}));
  EXPECT_TRUE(sameSingle(toSingle(midpoint), 1688.5f));
  const Extended lowBelow = widen(1688.4998779296875f);
  EXPECT_TRUE(sameSingle(toSingle(((low - lowBelow) / widen(2)) + lowBelow), 1688.5f));
}

// ------------------------------------------------ against the exact reference

// Finite singles of every magnitude, subnormals and zeros included.
float randomSingle(std::mt19937_64& random) {
  // Drawing bit patterns spreads the values evenly over the exponents, not over the number line.
  // One pattern in 256 is an infinity or a NaN and is drawn again.
  for (;;) {
    const auto bits = static_cast<std::uint32_t>(random());
    const float x = bitCast<float>(bits);
    if (std::isfinite(x)) return x;
  }
}

// Normal extended values over the whole exponent range, some near its ends.
Extended randomExtended(std::mt19937_64& random) {
  // Forcing the top bit makes every significand normal. The exponent field then comes from the
  // whole range, its top 64 values, its bottom 64, or the neighbourhood of the singles' range; 0
  // and 0x7FFF are never formed, so no subnormal, infinity or NaN arises.
  const std::uint64_t significand = random() | 0x8000000000000000u;
  const auto choice = random() % 4;
  std::uint16_t biased = 0;
  if (choice == 0) biased = static_cast<std::uint16_t>(1 + random() % 0x7FFE);
  if (choice == 1) biased = static_cast<std::uint16_t>(0x7FFE - random() % 64);
  if (choice == 2) biased = static_cast<std::uint16_t>(1 + random() % 64);
  if (choice == 3) biased = static_cast<std::uint16_t>(16383 - 160 + random() % 320);
  const auto sign = static_cast<std::uint16_t>((random() & 1) << 15);
  return Extended::fromBits({significand, static_cast<std::uint16_t>(sign | biased)});
}

// Passes the operand over as bits, so that no rounding slips in between the two sides.
reference::Exact exactOf(Extended x) {
  const ExtendedBits bits = x.bits();
  return reference::fromFloat80Bits({bits.significand, bits.signExponent});
}

// Either a fault or the bits of a result. With a fault the bits stay zero and are not compared.
struct Outcome {
  std::optional<FaultKind> fault;
  ExtendedBits bits{};
};

template <class Operation>
Outcome outcomeOf(Operation operation) {
  try {
    return {std::nullopt, operation()};
  } catch (const ArithmeticFault& fault) {
    return {fault.kind, {}};
  }
}

ExtendedBits bitsOf(const reference::Exact& x) {
  const reference::Float80Bits bits = reference::toFloat80Bits(x);
  return {bits.significand, bits.signExponent};
}

// The ASSERTs leave only this function. The caller carries on with its remaining comparisons, and
// the random loops stop because they wrap their calls in ASSERT_NO_FATAL_FAILURE.
void expectSameOutcome(const Outcome& actual, const Outcome& expected, const char* what,
                       const ExtendedBits& a, const ExtendedBits& b) {
  ASSERT_EQ(actual.fault, expected.fault)
      << what << " of " << std::hex << a.signExponent << ":" << a.significand << " and "
      << b.signExponent << ":" << b.significand;
  if (!actual.fault) {
    ASSERT_EQ(actual.bits, expected.bits)
        << what << " of " << std::hex << a.signExponent << ":" << a.significand << " and "
        << b.signExponent << ":" << b.significand << " gives " << actual.bits.signExponent << ":"
        << actual.bits.significand << ", expected " << expected.bits.signExponent << ":"
        << expected.bits.significand;
  }
}

void compareOperations(Extended a, Extended b) {
  const reference::Exact x = exactOf(a);
  const reference::Exact y = exactOf(b);
  const ExtendedBits aBits = a.bits();
  const ExtendedBits bBits = b.bits();
  // The conversion to bits runs inside outcomeOf on both sides, so a fault raised there counts as
  // the outcome just like one from the operation.
  expectSameOutcome(outcomeOf([&] { return (a + b).bits(); }),
                    outcomeOf([&] { return bitsOf(reference::add(x, y)); }), "+", aBits, bBits);
  expectSameOutcome(outcomeOf([&] { return (a - b).bits(); }),
                    outcomeOf([&] { return bitsOf(reference::subtract(x, y)); }), "-", aBits,
                    bBits);
  expectSameOutcome(outcomeOf([&] { return (a * b).bits(); }),
                    outcomeOf([&] { return bitsOf(reference::multiply(x, y)); }), "*", aBits,
                    bBits);
  expectSameOutcome(outcomeOf([&] { return (a / b).bits(); }),
                    outcomeOf([&] { return bitsOf(reference::divide(x, y)); }), "/", aBits, bBits);
  // Rounding to single, of a product so that ties and subnormals come up.
  const auto single = [](auto&& value) {
    // The single's bits go into the significand field with a zero exponent, only so that the same
    // comparison serves; they do not form an extended value. Comparing bits also tells -0 from 0.
    const float s = value();
    return ExtendedBits{bitCast<std::uint32_t>(s), 0};
  };
  expectSameOutcome(outcomeOf([&] { return single([&] { return toSingle(a * b); }); }),
                    outcomeOf([&] {
                      return single([&] { return reference::toSingle(reference::multiply(x, y)); });
                    }),
                    "toSingle(*)", aBits, bBits);
}

#if ZEPRA_LONG_SWEEPS
constexpr int kRandomOperations = 400000;
#else
constexpr int kRandomOperations = 20000;
#endif

TEST_F(ExtendedTest, SinglesCombineAsTheExactReferenceRoundsThem) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < kRandomOperations; ++i) {
    const Extended a = widen(randomSingle(random));
    const Extended b = widen(randomSingle(random));
    const Extended c = widen(randomSingle(random));
    // A product of two singles is exact; combining it with a third rounds.
    ASSERT_NO_FATAL_FAILURE(compareOperations(a * b, c));
    // Here the operands are plain singles, zeros included, so division by zero can come up as
    // well.
    ASSERT_NO_FATAL_FAILURE(compareOperations(c, a));
  }
}

TEST_F(ExtendedTest, ExtendedValuesCombineAsTheExactReferenceRoundsThem) {
  std::mt19937_64 random(7);
  for (int i = 0; i < kRandomOperations; ++i) {
    ASSERT_NO_FATAL_FAILURE(compareOperations(randomExtended(random), randomExtended(random)));
  }
}

TEST_F(ExtendedTest, WholeNumbersOfRandomValuesMatchTheReference) {
  std::mt19937_64 random(99);
  for (int i = 0; i < kRandomOperations; ++i) {
    // Values within and around the 16-bit range, with fractions down to 2^-40.
    const Extended x =
        widen(static_cast<float>(static_cast<std::int32_t>(random() % 140000) - 70000) / 2) +
        widen(std::ldexp(static_cast<float>(random() % 2048), -static_cast<int>(random() % 40)));
    // The halves run from -35000 to 34999.5 and the added part has at most 39 fractional bits. The
    // sum needs no more than 55 bits, so x holds it unrounded.
    const reference::Exact exact = exactOf(x);
    const auto actual = outcomeOf([&] {
      // Widening to 64 signed bits first gives a negative number one fixed pattern, the same on
      // both sides.
      return ExtendedBits{static_cast<std::uint64_t>(static_cast<std::int64_t>(roundToWhole(x))),
                          0};
    });
    const auto expected = outcomeOf([&] {
      return ExtendedBits{
          static_cast<std::uint64_t>(static_cast<std::int64_t>(reference::roundToWhole(exact))), 0};
    });
    ASSERT_NO_FATAL_FAILURE(
        expectSameOutcome(actual, expected, "roundToWhole", x.bits(), x.bits()));
    // Needs no outcomeOf: x is finite and floorWhole has no range limit, so a fault here would
    // itself be a failure.
    ASSERT_EQ(floorWhole(x).bits(), bitsOf(reference::floorWhole(exact)));
  }
}

}  // namespace
}  // namespace zepra
