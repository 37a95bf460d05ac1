#include "calc/double_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "calc/bit_cast.h"
#include "calc/coil.h"
#include "calc/search.h"
#include "tests/support/calc_bits.h"

namespace zepra {
namespace {

#if ZEPRA_LONG_SWEEPS
constexpr int kRandomCases = 20'000'000;
#else
constexpr int kRandomCases = 400'000;
#endif

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Any finite single, every bit pattern alike likely.
float anySingle(std::mt19937_64& random) {
  for (;;) {
    const float x = bitCast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(x)) return x;
  }
}

// A single in [low, high], every single there alike likely.
float singleBetween(std::mt19937_64& random, float low, float high) {
  std::uniform_int_distribution<std::uint32_t> bits(bitCast<std::uint32_t>(low),
                                                    bitCast<std::uint32_t>(high));
  return bitCast<float>(bits(random));
}

void expectMidpointAgrees(float low, float high) {
  const std::optional<float> midpoint = double_forms::turnMidpoint(low, high);
  ASSERT_TRUE(midpoint) << describeSingle(low) << ", " << describeSingle(high);
  EXPECT_TRUE(sameSingle(*midpoint, turnMidpoint(low, high)))
      << describeSingle(low) << ", " << describeSingle(high);
}

TEST(DoubleForms, TheMidpointIsTheExtendedOneForEveryPairOfBounds) {
  const float below16384 = std::nextafter(16384.0F, 0.0F);
  const std::vector<std::pair<float, float>> edges = {
      {1, 1},           {1, 10000},         {9999, 10000},        {1, 16384},
      {16384, 16384},   {below16384, 16384}, {1, std::nextafter(1.0F, 2.0F)},
      {1374.5F, 1375},  {1374, 1374.5F},     {8191.5F, 8192.5F},   {1, below16384},
  };
  for (const auto& [low, high] : edges) expectMidpointAgrees(low, high);

  std::mt19937_64 random(22);
  for (int i = 0; i < kRandomCases; ++i) {
    float low = singleBetween(random, 1, 16384);
    float high = i % 2 == 0 ? singleBetween(random, 1, 16384)
                            : singleBetween(random, low, std::min(16384.0F, 2 * low));
    if (high < low) std::swap(low, high);
    expectMidpointAgrees(low, high);
    if (HasFailure()) return;
  }
}

TEST(DoubleForms, TheMidpointOfOtherBoundsIsLeftToTheExtendedForm) {
  const std::vector<std::pair<float, float>> refused = {
      {std::nextafter(1.0F, 0.0F), 2}, {0, 1},   {1, std::nextafter(16384.0F, kInfinity)},
      {3, 2},                          {-1, 1},  {1, kInfinity},
      {kNan, 2},                       {1, kNan},
  };
  for (const auto& [low, high] : refused) {
    EXPECT_FALSE(double_forms::turnMidpoint(low, high))
        << describeSingle(low) << ", " << describeSingle(high);
  }
}

// The double form against the winding length in the extended format, for
// finite singles: the same single, or a non-finite one where the extended
// evaluation faults.
void expectWindingLengthAgrees(float turns, float wire, float layers) {
  const float inDouble = double_forms::windingLength(turns, wire, layers);
  const auto operands = [&] {
    return describeSingle(turns) + ", " + describeSingle(wire) + ", " + describeSingle(layers);
  };
  try {
    EXPECT_TRUE(sameSingle(inDouble, windingLength(turns, wire, layers))) << operands();
  } catch (const ArithmeticFault&) {
    EXPECT_FALSE(std::isfinite(inDouble)) << operands() << " gave " << describeSingle(inDouble);
  }
}

TEST(DoubleForms, TheWindingLengthIsTheExtendedOneForAnySingles) {
  std::mt19937_64 random(2540);
  std::uniform_int_distribution<int> wholeLayers(1, 1 << 24);
  for (int i = 0; i < kRandomCases; ++i) {
    switch (i % 3) {
      case 0:  // as in a search: whole turns and layers
        expectWindingLengthAgrees(singleBetween(random, 1, 10000), anySingle(random),
                                  static_cast<float>(wholeLayers(random)));
        break;
      case 1:
        expectWindingLengthAgrees(anySingle(random), anySingle(random), anySingle(random));
        break;
      default:  // quotients near 1, where the operands' bits meet
        const float turns = anySingle(random);
        const float layers = turns * singleBetween(random, 0.5F, 2);
        if (std::isfinite(layers)) {
          expectWindingLengthAgrees(turns, singleBetween(random, 0.5F, 2), layers);
        }
        break;
    }
    if (HasFailure()) return;
  }
}

TEST(DoubleForms, TheWindingLengthAtHalfwayPointsAndEdges) {
  const float justAbove1 = std::nextafter(1.0F, 2.0F);
  const float smallest = std::numeric_limits<float>::denorm_min();
  const float largest = std::numeric_limits<float>::max();
  const struct {
    float turns, wire, layers;
  } cases[] = {
      {1.5F, justAbove1, 1},         // exactly halfway: ties to even, down
      {1.5F, std::nextafter(justAbove1, 2.0F), 1},  // halfway, up to even
      {3, justAbove1, 2},            // halfway after the division
      {1, smallest, 3},              // below the singles: zero
      {3, smallest, 2},              // halfway between the two smallest
      {largest, 2, 1},               // beyond the singles: an overflow
      {largest, 1, 0.5F},
      {largest, largest, largest},   // a product beyond the singles, a quotient within
      {smallest, smallest, smallest},
      {0, 1, 1},
      {-0.0F, 1, 1},
      {0, -1, 1},
      {1, 1, 0},                     // division by zero
      {0, 1, 0},                     // 0 / 0
  };
  for (const auto& c : cases) expectWindingLengthAgrees(c.turns, c.wire, c.layers);
}

// Doubles k units of the last place from points halfway between two
// singles, in several binades: within the margin they are refused, beyond it
// they give the single nearest them.
TEST(DoubleForms, ASingleNearADoubleIsGivenOnlyFarFromHalfwayPoints) {
  const double halfwayPoints[] = {
      1 + 0x1p-24,                       // between 1 and its upper neighbour
      2 - 0x1p-24,                       // below 2: its lower neighbour and 2
      1375.5 + 0x1p-14,                  // 1375.5 + half of its last place
      0x1.fffffep+125 + 0x1p+101,        // the largest binade that is taken
      0x1p-125 + 0x1p-149,               // the smallest one
      -(3 + 0x1p-23),                    // negative
  };
  constexpr std::uint64_t kUnits = 6;
  for (const double halfway : halfwayPoints) {
    const auto bits = bitCast<std::int64_t>(halfway);
    for (std::int64_t k = -12; k <= 12; ++k) {
      const double x = bitCast<double>(bits + k);
      const std::optional<float> single = double_forms::singleNear(x, kUnits);
      if (std::llabs(k) <= static_cast<std::int64_t>(kUnits)) {
        EXPECT_FALSE(single) << halfway << " + " << k << " units";
      } else {
        ASSERT_TRUE(single) << halfway << " + " << k << " units";
        EXPECT_TRUE(sameSingle(*single, static_cast<float>(x))) << halfway << " + " << k;
      }
    }
  }
  const double outside[] = {0x1p-126, 0x1.fffffffffffffp-126, 0x1p+127, -0x1p+127,
                            0,        -0.0,                  std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (const double x : outside) EXPECT_FALSE(double_forms::singleNear(x, kUnits)) << x;
  EXPECT_TRUE(double_forms::singleNear(0x1p-125, kUnits));
  EXPECT_TRUE(double_forms::singleNear(0x1.fffffp+126, kUnits));
}

void expectInductanceAgrees(float d, float N, float b, float c) {
  const std::optional<float> inDouble = double_forms::wheelerInductance(d, N, b, c);
  if (!inDouble) return;  // left to the extended form
  EXPECT_TRUE(sameSingle(*inDouble, wheelerInductance(d, N, b, c)))
      << describeSingle(d) << ", " << describeSingle(N) << ", " << describeSingle(b) << ", "
      << describeSingle(c);
}

TEST(DoubleForms, TheInductanceIsTheExtendedOneWhereItIsGiven) {
  std::mt19937_64 random(1000);
  for (int i = 0; i < kRandomCases; ++i) {
    const float N = singleBetween(random, 1, 10000);
    if (i % 2 == 0) {
      // As in a search: diameters, lengths and depths of everyday coils.
      expectInductanceAgrees(singleBetween(random, 1e-3F, 100), N, singleBetween(random, 1e-3F, 1),
                             singleBetween(random, 1e-4F, 100));
    } else {
      const auto positive = [&] { return std::fabs(anySingle(random)); };
      expectInductanceAgrees(positive(), N, positive(), positive());
    }
    if (HasFailure()) return;
  }
}

TEST(DoubleForms, TheInductanceOfOtherOperandsIsLeftToTheExtendedForm) {
  const struct {
    float d, N, b, c;
  } refused[] = {
      {0, 1, 1, 1},   {1, 1, 0, 1},    {1, 1, 1, 0},    {-1, 1, 1, 1},   {1, 1, -1, 1},
      {1, 1, 1, -1},  {1, -1, 1, 1},   {kNan, 1, 1, 1}, {1, 1, kNan, 1}, {kInfinity, 1, 1, 1},
      {1, 1, kInfinity, 1},
  };
  for (const auto& r : refused) EXPECT_FALSE(double_forms::wheelerInductance(r.d, r.N, r.b, r.c));
}

// The whole number of a single against roundToWhole: the same number, or
// one outside the 16-bit range where roundToWhole faults.
void expectWholeNumberAgrees(float x) {
  const std::int32_t whole = double_forms::wholeNumber(x);
  try {
    EXPECT_EQ(whole, roundToWhole(x)) << describeSingle(x);
  } catch (const ArithmeticFault&) {
    EXPECT_FALSE(fitsSixteenBits(whole)) << describeSingle(x) << " gave " << whole;
  }
}

TEST(DoubleForms, TheWholeNumberIsRoundToWholesForEverySingle) {
  const float edges[] = {0,        -0.0F,    0.5F,     -0.5F,   1.5F,     2.5F,     -2.5F,
                         1374.5F,  32767.5F, -32768.5F, 65535.5F, 65536,    -65536,
                         std::nextafter(32767.5F, 0.0F), std::nextafter(-32768.5F, 0.0F),
                         std::nextafter(65536.0F, 0.0F), std::nextafter(0.5F, 0.0F),
                         std::numeric_limits<float>::denorm_min(), kInfinity, -kInfinity, kNan,
                         std::numeric_limits<float>::max()};
  for (const float x : edges) expectWholeNumberAgrees(x);
  std::mt19937_64 random(65536);
  for (int i = 0; i < kRandomCases; ++i) {
    expectWholeNumberAgrees(i % 2 == 0 ? singleBetween(random, 0, 70000) * (i % 4 == 0 ? 1 : -1)
                                       : bitCast<float>(static_cast<std::uint32_t>(random())));
    // Every half between whole numbers near the range's ends and in a search's.
    if (i < 2 * 70000) expectWholeNumberAgrees(static_cast<float>(i - 70000) / 2);
    if (HasFailure()) return;
  }
}

// toSingle((a * b) + c) in the extended format against the double form: the
// same single where it gives one.
void expectProductPlusAgrees(float a, float b, float c) {
  const std::optional<float> inDouble = double_forms::productPlus(a, b, c);
  if (!inDouble) return;  // left to the extended form
  EXPECT_TRUE(sameSingle(*inDouble, meanDiameter(a, b, c)))
      << describeSingle(a) << ", " << describeSingle(b) << ", " << describeSingle(c);
}

TEST(DoubleForms, TheProductPlusASingleIsTheExtendedOneWhereItIsGiven) {
  std::mt19937_64 random(508);
  int given = 0;
  for (int i = 0; i < kRandomCases; ++i) {
    float a = 0, b = 0, c = 0;
    switch (i % 4) {
      case 0:  // a mean diameter: wire, whole layers, form
        a = singleBetween(random, 1e-4F, 100);
        b = static_cast<float>(random() % 100000 + 1);
        c = singleBetween(random, 0, 1000);
        break;
      case 1:  // the next layer count
        a = static_cast<float>(random() % (1 << 26));
        b = 1;
        c = 1;
        break;
      case 2:  // a sum that cancels: c near -a * b
        a = anySingle(random);
        b = singleBetween(random, 0.5F, 2);
        c = -a * b * singleBetween(random, 0.999F, 1.001F);
        break;
      default:
        a = anySingle(random);
        b = anySingle(random);
        c = anySingle(random);
        break;
    }
    if (!std::isfinite(c)) continue;
    given += double_forms::productPlus(a, b, c).has_value() ? 1 : 0;
    expectProductPlusAgrees(a, b, c);
    if (HasFailure()) return;
  }
  EXPECT_GT(given, kRandomCases / 2);  // the form is taken, not only refused
}

TEST(DoubleForms, TheProductPlusASingleAtHalfwayPointsAndEdges) {
  const float justAbove1 = std::nextafter(1.0F, 2.0F);
  const float largest = std::numeric_limits<float>::max();
  const struct {
    float a, b, c;
  } cases[] = {
      {16777216, 1, 1},              // 2^24 + 1: halfway, ties to even
      {16777218, 1, 1},              // 2^24 + 3: halfway, up to even
      {1, 1, 0x1p-24F},              // halfway between 1 and its neighbour
      {1, 1, 0x1p-24F + 0x1p-47F},   // just above it: up
      {justAbove1, justAbove1, 0x1p-25F},
      {largest, 1, largest},         // beyond the singles
      {largest, 2, -largest},
      {1, 1, -1},                    // zero
      {0.0F, 1, -0.0F},
      {0x1p-100F, 0x1p-30F, 0},      // below the binades taken
  };
  for (const auto& c : cases) expectProductPlusAgrees(c.a, c.b, c.c);
  EXPECT_FALSE(double_forms::productPlus(1, 1, -1));
  EXPECT_FALSE(double_forms::productPlus(largest, 1, largest));
  EXPECT_FALSE(double_forms::productPlus(1, 1, 0x1p-24F));
}

// toSingle(a * b) in the extended format against the double form: the same
// single, or nothing where the extended rounding faults.
void expectProductAgrees(float a, float b) {
  const std::optional<float> inDouble = double_forms::product(a, b);
  try {
    const float extended = windingDepth(a, b);
    ASSERT_TRUE(inDouble) << describeSingle(a) << ", " << describeSingle(b);
    EXPECT_TRUE(sameSingle(*inDouble, extended)) << describeSingle(a) << ", " << describeSingle(b);
  } catch (const ArithmeticFault&) {
    EXPECT_FALSE(inDouble) << describeSingle(a) << ", " << describeSingle(b);
  }
}

TEST(DoubleForms, TheProductIsTheExtendedOneForAnySingles) {
  const float smallest = std::numeric_limits<float>::denorm_min();
  const float largest = std::numeric_limits<float>::max();
  const std::pair<float, float> edges[] = {
      {largest, 1},         {largest, 2},       {largest, -2},      {0x1p64F, 0x1p64F},
      {smallest, 0.5F},     {smallest, 1.5F},   {smallest, -0.75F}, {0x1p-126F, 0.5F},
      {3, smallest},        {0, -1},            {-0.0F, 0},         {kInfinity, 1},
      {kInfinity, 0},       {kNan, 1},          {std::nextafter(1.0F, 2.0F), std::nextafter(1.0F, 2.0F)},
  };
  for (const auto& [a, b] : edges) expectProductAgrees(a, b);
  std::mt19937_64 random(9);
  for (int i = 0; i < kRandomCases; ++i) {
    expectProductAgrees(anySingle(random), anySingle(random));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace zepra
