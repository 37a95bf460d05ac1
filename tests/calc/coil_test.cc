/*
 * Checks the coil formulas in three ways: fixed bit patterns for the constants and one worked
 * coil, random operands compared with a reference arithmetic in the extended bits, and edges where
 * a result becomes zero, subnormal or a fault. The plain functions give singles, while those in
 * `unrounded` give the extended value before that last rounding, where a change of grouping can
 * still be seen. The CoilTest fixture sets the arithmetic mode before each of its tests and
 * supplies a converted wire and form. faultOf turns a thrown ArithmeticFault into a value for
 * expectFault to compare.
 */
#include "calc/coil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>

#include "calc/arithmetic_mode.h"
#include "calc/bit_cast.h"
#include "tests/support/calc_bits.h"
#include "tests/support/calc_reference.h"

namespace zepra {
namespace {

class CoilTest : public ::testing::Test {
 protected:
  void SetUp() override { setArithmeticMode(); }

  // A wire of 0.5 mm and a form of 20 mm, in inches: about 0.019685 and 0.787402.
  const float wire_ = convertDiameter(0.5f);
  const float form_ = convertDiameter(20);
};

// Returns a copy of the fault, or nullopt when the operation ends normally. An exception of
// another type is not caught here and fails the test.
template <class Operation>
std::optional<ArithmeticFault> faultOf(Operation operation) {
  try {
    operation();
  } catch (const ArithmeticFault& fault) {
    return fault;
  }
  return std::nullopt;
}

void expectFault(const std::optional<ArithmeticFault>& fault, FaultKind kind,
                 FaultOperation operation) {
  // ASSERT leaves this helper before the empty optional would be dereferenced; the calling test
  // goes on with its next check.
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->kind, kind);
  EXPECT_EQ(fault->operation, operation);
}

std::uint32_t bits(float x) { return bitCast<std::uint32_t>(x); }

TEST(CoilConstantsTest, ConstantsHaveTheirSingleBitPatterns) {
  EXPECT_EQ(bits(kPi), 0x40490FDBu);
  EXPECT_EQ(bits(kConductivity), 0x49B3D12Fu);
  EXPECT_EQ(bits(kMmPerInch), 0x41CB3333u);
  EXPECT_EQ(bits(kWheelerFactor), 0x3E4CCCCDu);
  EXPECT_EQ(bits(kThousand), 0x447A0000u);
  // The same single as the pattern 0x41CB3333: its fraction bits 0x4B3333, moved left by one, are
  // the hex digits 966666, and its exponent field 131 less 127 is 4.
  EXPECT_EQ(kMmPerInch, 0x1.966666p4f);       // 25.3999996185302734375
  EXPECT_EQ(kWheelerFactor, 0x1.99999ap-3f);  // 0.20000000298023223876953125
}

TEST_F(CoilTest, ConversionsGiveTheirSingles) {
  EXPECT_EQ(bits(convertDiameter(0.5f)), 0x3CA14285u);
  EXPECT_EQ(bits(convertDiameter(20)), 0x3F499326u);
  EXPECT_EQ(bits(convertDiameter(1)), 0x3D214285u);
  EXPECT_TRUE(sameSingle(convertInductance(1), 1000));
  EXPECT_TRUE(sameSingle(convertInductance(0.001f), 1));
  EXPECT_TRUE(sameSingle(convertInductance(-0.0f), -0.0f));
  // Below the normal range the quotient becomes a subnormal or zero.
  EXPECT_TRUE(sameSingle(convertDiameter(0x1p-140f), 0x1.4p-145f));
  // Counted in steps of 2^-149, the least single, 2^-140 is 512 steps, and 512 / 25.4 = 20.16
  // rounds to 20 steps, which is 0x1.4p-145. Here 1 / 25.4 = 0.04 of a step rounds to zero.
  EXPECT_TRUE(sameSingle(convertDiameter(0x1p-149f), 0));
}

TEST_F(CoilTest, ConvertInductanceOverflowsBeyondTheSingleRange) {
  // The largest single is about 3.4028e38, so 3.4e35 x 1000 still fits and 3.5e35 x 1000 does not.
  // The limit holds for negative values too.
  EXPECT_NO_THROW(convertInductance(3.4e35f));
  expectFault(faultOf([] { convertInductance(3.5e35f); }), FaultKind::Overflow,
              FaultOperation::ConvertInductance);
  expectFault(faultOf([] { convertInductance(-1e36f); }), FaultKind::Overflow,
              FaultOperation::ConvertInductance);
}

TEST_F(CoilTest, SixLayerCoilOfTheFirstRun) {
  // The functions take plain floats in differing orders (wire before layers here, layers before
  // wire in windingDepth), so swapped arguments would compile. By hand: d = 6 x 0.019685 +
  // 0.787402 = 0.90551, c = 0.11811, b = 269 x 0.019685 / 6 = 0.88255, and 0.2 x d^2 x 269^2 / (3d
  // + 9b + 10c) = 11866.5 / 11.8406, about 1002.19.
  const float d = meanDiameter(wire_, 6, form_);
  const float c = windingDepth(6, wire_);
  const float b = windingLength(269, wire_, 6);
  const float inductance = wheelerInductance(d, 269, b, c);
  const float length = wireLength(269, d);
  const float area = wireCrossSection(wire_);
  EXPECT_EQ(bits(d), 0x3F67CF9Fu);
  EXPECT_TRUE(sameSingle(c, 0.11811023950576782f));
  EXPECT_TRUE(sameSingle(b, 0.8825459480285645f));
  EXPECT_TRUE(sameSingle(inductance, 1002.1918334960938f));
  EXPECT_TRUE(sameSingle(length, 765.237548828125f));
  EXPECT_EQ(bits(area), 0x399F9025u);
  EXPECT_TRUE(sameSingle(dcResistance(area, length), 1.706918716430664f));
}

TEST_F(CoilTest, TheOtherGroupingOfTheResistanceDiffersInTheLastBits) {
  // Rounded to single the two groupings agree here (they nearly always do),
  // so the grouping shows only in the extended value.
  const float length = wireLength(269, meanDiameter(wire_, 6, form_));
  const float area = wireCrossSection(wire_);
  // This grouping rounds a product and a quotient; dcResistance takes the reciprocal of the
  // product first and then multiplies by the length, which adds a rounding.
  const Extended divided = widen(length) / (widen(area) * widen(kConductivity));
  EXPECT_NE(unrounded::dcResistance(area, length).bits(), divided.bits());
  EXPECT_TRUE(sameSingle(toSingle(divided), dcResistance(area, length)));
}

// Every expression, operand for operand and grouping for grouping, as the
// exact reference evaluates it, compared in the extended bits.
ExtendedBits referenceBits(const reference::Exact& x) {
  const reference::Float80Bits bits = reference::toFloat80Bits(x);
  return {bits.significand, bits.signExponent};
}

TEST_F(CoilTest, ExpressionsMatchTheReferenceInEveryExtendedBit) {
  namespace ref = reference;
  const auto e = [](float x) { return ref::fromSingle(x); };
  // The fixed seed repeats the engine's sequence on each run, but the standard leaves the
  // distribution's mapping to the library, so the operands may differ between platforms.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> turns(1, 10000), layers(1, 200), small(0.001f, 10);
#if ZEPRA_LONG_SWEEPS
  constexpr int kCases = 200000;
#else
  constexpr int kCases = 5000;
#endif
  for (int i = 0; i < kCases; ++i) {
    // Layers are rounded to whole numbers, turns keep their fraction. The draws happen in the
    // order written, so one added or moved changes the operands that follow.
    const float N = turns(random), n = std::round(layers(random));
    const float w = small(random), f = small(random), d = small(random);
    const float b = small(random), c = small(random), a = small(random);
    SCOPED_TRACE(::testing::Message() << N << " " << n << " " << w << " " << f << " " << d << " "
                                      << b << " " << c << " " << a);
    ASSERT_EQ(unrounded::convertInductance(a).bits(),
              referenceBits(ref::multiply(e(a), e(kThousand))));
    ASSERT_EQ(unrounded::convertDiameter(a).bits(),
              referenceBits(ref::divide(e(a), e(kMmPerInch))));
    ASSERT_EQ(unrounded::meanDiameter(w, n, f).bits(),
              referenceBits(ref::add(ref::multiply(e(w), e(n)), e(f))));
    ASSERT_EQ(unrounded::windingDepth(n, w).bits(), referenceBits(ref::multiply(e(n), e(w))));
    ASSERT_EQ(unrounded::windingLength(N, w, n).bits(),
              referenceBits(ref::divide(ref::multiply(e(N), e(w)), e(n))));
    // Floating-point products depend on their grouping, so N is squared by itself before it meets
    // d x d x 0.2, and the denominator is summed from left to right. A regrouped formula may
    // differ in the last bit.
    const ref::Exact numerator = ref::multiply(
        ref::multiply(ref::multiply(e(d), e(d)), e(kWheelerFactor)), ref::multiply(e(N), e(N)));
    const ref::Exact denominator = ref::add(
        ref::add(ref::multiply(e(3), e(d)), ref::multiply(e(9), e(b))), ref::multiply(e(10), e(c)));
    ASSERT_EQ(unrounded::wheelerInductance(d, N, b, c).bits(),
              referenceBits(ref::divide(numerator, denominator)));
    ASSERT_EQ(unrounded::wireLength(N, d).bits(),
              referenceBits(ref::multiply(ref::multiply(e(N), e(d)), e(kPi))));
    // The wire is halved before it is squared, in step with the grouping of wireCrossSection.
    const ref::Exact half = ref::divide(e(w), e(2));
    ASSERT_EQ(unrounded::wireCrossSection(w).bits(),
              referenceBits(ref::multiply(ref::multiply(half, half), e(kPi))));
    ASSERT_EQ(unrounded::dcResistance(a, b).bits(),
              referenceBits(
                  ref::multiply(ref::divide(e(1), ref::multiply(e(a), e(kConductivity))), e(b))));
  }
}

TEST_F(CoilTest, WheelerInductanceEdges) {
  // d = 0 with a winding: a zero numerator over a positive denominator.
  EXPECT_TRUE(sameSingle(wheelerInductance(0, 100, 0.5f, 0.1f), 0));
  // Zero over zero is an invalid operation, while a non-zero numerator over zero, as in the next
  // case, is a division by zero.
  expectFault(faultOf([] { wheelerInductance(0, 100, 0, 0); }), FaultKind::InvalidOperation,
              FaultOperation::WheelerInductance);
  // 3 * -3 + 9 * 1 = 0 under a non-zero numerator.
  expectFault(faultOf([] { wheelerInductance(-3, 100, 1, 0); }), FaultKind::DivisionByZero,
              FaultOperation::WheelerInductance);
  // A negative d squares to the same numerator; the denominator keeps the sign.
  EXPECT_TRUE(sameSingle(wheelerInductance(-0.8f, 500, 0, 0), -wheelerInductance(0.8f, 500, 0, 0)));
  // The quotient is about 3e35 x 0.2 x 1e8 / 3 = 2e42, too large for a single. The numerator, near
  // 1.8e78, still fits the extended format.
  expectFault(faultOf([] { wheelerInductance(3e35f, 1e4f, 0, 0); }), FaultKind::Overflow,
              FaultOperation::WheelerInductance);
}

// For a wire of 2^-80 the area is pi x 2^-162, far below half of the least single, 2^-149, so it
// rounds to zero and would fault as a divisor just like the area 0 here.
TEST_F(CoilTest, ResistanceEdges) {
  EXPECT_TRUE(sameSingle(wireCrossSection(0), 0));
  expectFault(faultOf([] { dcResistance(0, 1); }), FaultKind::DivisionByZero,
              FaultOperation::DcResistance);
  // A cross-section that rounds to zero divides by zero as well.
  EXPECT_TRUE(sameSingle(wireCrossSection(0x1p-80f), 0));
  // A negative mean diameter gives a negative length, and the sign carries through to the
  // resistance without a fault.
  const float length = wireLength(100, -0.5f);
  EXPECT_LT(length, 0);
  const float resistance = dcResistance(wireCrossSection(wire_), length);
  EXPECT_TRUE(sameSingle(resistance, -dcResistance(wireCrossSection(wire_), -length)));
}

TEST_F(CoilTest, OverflowOnlyFarBeyondAnyCoil) {
  // The area is pi x (w / 2)^2: 2e19 gives about 3.14e38, just inside the single range, and 3e19
  // gives about 7.07e38, beyond it.
  EXPECT_NO_THROW(wireCrossSection(2e19f));
  expectFault(faultOf([] { wireCrossSection(3e19f); }), FaultKind::Overflow,
              FaultOperation::WireCrossSection);
  expectFault(faultOf([] { meanDiameter(3e38f, 2, 0); }), FaultKind::Overflow,
              FaultOperation::MeanDiameter);
  expectFault(faultOf([] { windingDepth(2, 3e38f); }), FaultKind::Overflow,
              FaultOperation::WindingDepth);
  expectFault(faultOf([] { windingLength(1e4f, 3e38f, 1); }), FaultKind::Overflow,
              FaultOperation::WindingLength);
  expectFault(faultOf([] { wireLength(1e4f, 3e38f); }), FaultKind::Overflow,
              FaultOperation::WireLength);
  // With the conductivity near 1.47e6 the result is about 1e30 / (1e-30 x 1.47e6) = 6.8e53,
  // although both operands are ordinary singles.
  expectFault(faultOf([] { dcResistance(1e-30f, 1e30f); }), FaultKind::Overflow,
              FaultOperation::DcResistance);
}

}  // namespace
}  // namespace zepra
