/*
 * Checks the text that formatSingle makes of a float and the sixteen-digit rounding done by
 * sixteenDigits. Tables of literals pin chosen values, and two sweeps pass many more floats to
 * expectAgreesWithReference, which compares both functions with the reference in tests/support.
 * One sweep takes the values that boundaryValues gathers, the other takes random bit patterns.
 * Their generators have fixed seeds, so a failing float turns up again on the next run of the same
 * build.
 */
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc/bit_cast.h"
#include "tests/support/big_format_reference.h"
#include "tests/support/big_int.h"

namespace zepra {
namespace {

float fromBits(std::uint32_t bits) { return bitCast<float>(bits); }

// The first character of text is the sign column: a minus, or a blank for positive values and for
// both zeros.
struct FormatCase {
  const char* name;
  float value;
  const char* text;  // without the blank that printNumber adds
};

TEST(FormatSingle, DocumentedItems) {
  // A fixed number reaches up to 9999999 and may have up to seven places after the point: .0123
  // fits, while 0.01234567 would need eight places and becomes 1.234567E-02. Trailing zeros are
  // dropped, so ten million is 1E+07 without a point.
  const FormatCase cases[] = {
      {"zero", 0.0F, " 0"},
      {"negative zero", -0.0F, " 0"},
      {"one", 1.0F, " 1"},
      {"minus one", -1.0F, "-1"},
      {"half", 0.5F, " .5"},
      {"minus half", -0.5F, "-.5"},
      {"12.7 stored below", 12.7F, " 12.7"},
      {"25.4 stored below", 25.4F, " 25.4"},
      {"stored pi", 3.1415927F, " 3.141593"},
      {"123.456789", 123.456789F, " 123.4568"},
      {"one third", 1.0F / 3.0F, " .3333333"},
      {"two thirds", 2.0F / 3.0F, " .6666667"},
      {"seven digits", 1234567.0F, " 1234567"},
      {"half up at 1234567.5", 1234567.5F, " 1234568"},
      {"half up at 1234568.5", 1234568.5F, " 1234569"},
      {"largest fixed integer", 9999999.0F, " 9999999"},
      {"ten million", 10000000.0F, " 1E+07"},
      {"eight digits", 12345678.0F, " 1.234568E+07"},
      {"1473061.875", 1473061.875F, " 1473062"},
      {"0.0001", 0.0001F, " .0001"},
      {"0.0000001", 0.0000001F, " .0000001"},
      {"0.00000001", 0.00000001F, " 1E-08"},
      {"0.0123", 0.0123F, " .0123"},
      {"digits 8 places after the point", 0.01234567F, " 1.234567E-02"},
      {"0.00012345678", 0.00012345678F, " 1.234568E-04"},
      {"0.0000012345", 0.0000012345F, " 1.2345E-06"},
      {"1E10", 10000000000.0F, " 1E+10"},
      {"-2E-20", -0.00000000000000000002F, "-2E-20"},
      // Report figures of the usual run.
      {"22.41667", 22.416666F, " 22.41667"},
      {"23.5", 23.5F, " 23.5"},
      // Extremes of the format.
      {"largest single", std::numeric_limits<float>::max(), " 3.402823E+38"},
      {"smallest normal", std::numeric_limits<float>::min(), " 1.175494E-38"},
      {"smallest subnormal", fromBits(0x00000001), " 1.401298E-45"},
      {"largest subnormal", fromBits(0x007FFFFF), " 1.175494E-38"},
      {"negative smallest subnormal", fromBits(0x80000001), "-1.401298E-45"},
      {"2^24", 16777216.0F, " 1.677722E+07"},
      {"fixed below one, 7 places", 0.1234567F, " .1234567"},
      {"longest text", -0.0000001234567F, "-1.234567E-07"},
      {"fixed, seven places after the point", -0.1234567F, "-.1234567"},
      {"fixed with a point inside", 123.25F, " 123.25"},
      {"seven-digit carry from 9.999999503E-33", fromBits(0x0A4FB11E), " 1E-32"},
  };
  for (const auto& c : cases) {
    // EXPECT rather than ASSERT, so the remaining rows still run after a mismatch.
    EXPECT_EQ(formatSingle(c.value), c.text) << c.name;
  }
}

// The sixteen-digit rounding sends exactly one half down and more than one
// half up; these values have exactly seventeen significant digits.
TEST(FormatSingle, SixteenthDigitHalfRoundsDown) {
  // 512 + 2^-14 = 512.00006103515625
  const SixteenDigits halfDown = sixteenDigits(512.00006103515625F);
  EXPECT_EQ(halfDown.digits, 5120000610351562U);
  // The digits are read as a fraction: 0.5120000610351562 x 10^3 is about 512, hence 3 and not 2.
  EXPECT_EQ(halfDown.exponent10, 3);
  // 512 + 3 * 2^-14 = 512.00018310546875
  const SixteenDigits halfDownOdd = sixteenDigits(512.00018310546875F);
  // The seventeen digits are 51200018310546875. Rounding the half to even would turn the odd 7
  // into 8, so this case, unlike the one above, tells half-down from half-to-even.
  EXPECT_EQ(halfDownOdd.digits, 5120001831054687U);
  // 0.100000001490116119384765625: the 17th digit 1 rounds down.
  EXPECT_EQ(sixteenDigits(0.1F).digits, 1000000014901161U);
  EXPECT_EQ(sixteenDigits(0.1F).exponent10, 0);
  // 2^-149 = 1.40129846432481707...E-45: the 17th digit 7 rounds up.
  EXPECT_EQ(sixteenDigits(fromBits(1)).digits, 1401298464324817U);
  EXPECT_EQ(sixteenDigits(fromBits(1)).exponent10, -44);
  // 2^127 = 170141183460469231731687303715884105728.
  EXPECT_EQ(sixteenDigits(0x1p127F).digits, 1701411834604692U);
  EXPECT_EQ(sixteenDigits(0x1p127F).exponent10, 39);
}

// Both sweeps leave out infinities and NaN, so they are covered here. The sign column stays, with
// a blank before NaN.
TEST(FormatSingle, NonFiniteValuesStayTotal) {
  EXPECT_EQ(formatSingle(std::numeric_limits<float>::infinity()), " Inf");
  EXPECT_EQ(formatSingle(-std::numeric_limits<float>::infinity()), "-Inf");
  EXPECT_EQ(formatSingle(std::numeric_limits<float>::quiet_NaN()), " NaN");
}

// A failed ASSERT leaves only this function, so the caller's loop goes on to the next value.
void expectAgreesWithReference(float value) {
  const std::uint32_t bits = bitCast<std::uint32_t>(value);
  const std::string text = formatSingle(value);
  ASSERT_EQ(text, test::referenceFormatSingle(value)) << std::hex << "bits " << bits;
  ASSERT_GE(text.size(), 2U);
  // The longest text is a sign, seven digits, a point and four exponent characters, as in
  // -1.234567E-07.
  ASSERT_LE(text.size(), 13U);
  // Both zeros compare equal to 0.0F, so for them only the text is checked.
  if (value != 0.0F) {
    const SixteenDigits digits = sixteenDigits(value);
    const test::ReferenceDigits expected = test::referenceSixteenDigits(value);
    ASSERT_EQ(digits.digits, expected.digits) << std::hex << "bits " << bits;
    ASSERT_EQ(digits.exponent10, expected.exponent10) << std::hex << "bits " << bits;
  }
}

// Floats next to the places where the roundings and the layout change:
// powers of ten, seven-digit halfway points, and the edges of the range.
std::vector<float> boundaryValues() {
  std::vector<float> values;
  auto addNeighbours = [&values](float centre) {
    // Without the sign the pattern grows with the magnitude, so adding or subtracting 1 steps to
    // the next float, even across the edge between subnormal and normal.
    std::uint32_t bits = bitCast<std::uint32_t>(centre) & 0x7FFF'FFFFU;
    for (std::uint32_t delta = 0; delta <= 3; ++delta) {
      for (const std::uint32_t candidate : {bits - delta, bits + delta}) {
        // Drops infinity and NaN, and also a subtraction that wrapped: pattern 1 minus 2 gives
        // FFFFFFFF, far above the limit.
        if (candidate >= 0x7F80'0000U) continue;
        values.push_back(bitCast<float>(candidate));
        values.push_back(-bitCast<float>(candidate));
      }
    }
  };
  for (int power = -45; power <= 38; ++power) {
    const double ten = std::pow(10.0, power);
    addNeighbours(static_cast<float>(ten));
    // Rounding to seven digits can carry through all the nines here and so move the exponent.
    addNeighbours(static_cast<float>(ten * 0.99999995));  // 9999999.5 x 10^k
    addNeighbours(static_cast<float>(ten * 0.12345675));
  }
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 5000; ++i) {
    // An eight-digit decimal ending in 5: the seven-digit halfway points.
    const auto halfway = static_cast<double>(10000000 + random() % 90000000) / 10 + 0.05;
    // Gives -45 to 38, the span of the loop above. As halfway has seven digits before the point,
    // power - 6 puts its first digit at 10^power.
    const int power = static_cast<int>(random() % 84) - 45;
    addNeighbours(static_cast<float>(halfway * std::pow(10.0, power - 6)));
  }
  addNeighbours(std::numeric_limits<float>::max());
  addNeighbours(std::numeric_limits<float>::min());
  // Pattern 3 with steps of up to 3 covers patterns 0 to 6: zero and the six smallest subnormals.
  addNeighbours(bitCast<float>(std::uint32_t{3}));
  return values;
}

TEST(FormatSingle, AgreesWithExactReferenceAtBoundaries) {
  for (const float value : boundaryValues()) expectAgreesWithReference(value);
}

TEST(FormatSingle, AgreesWithExactReferenceOnRandomValues) {
#ifdef ZEPRA_LONG_SWEEPS
  constexpr int kCount = 20'000'000;
#else
  constexpr int kCount = 300'000 / test::kSweepDivisor;
#endif
  std::mt19937_64 random(7);
  for (int i = 0; i < kCount; ++i) {
    std::uint32_t bits = static_cast<std::uint32_t>(random());
    // Clears the exponent but keeps sign and fraction. Left to chance, only about one pattern in
    // 256 would have a zero exponent.
    if (i % 4 == 0) bits &= 0x807F'FFFFU;  // a quarter subnormal
    // An exponent of all ones means infinity or NaN. Skipped patterns still count towards kCount.
    if ((bits & 0x7F80'0000U) == 0x7F80'0000U) continue;
    expectAgreesWithReference(bitCast<float>(bits));
  }
}

}  // namespace
}  // namespace zepra
