#include "calc/arithmetic_mode.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>

#include "calc/extended.h"
#include "tests/support/calc_bits.h"
#include "tests/support/calc_design.h"

namespace zepra {
namespace {

#if defined(__x86_64__) || defined(__i386__)
// x87 precision control values (control word bits 8-9).
constexpr std::uint16_t kSinglePrecision = 0;
constexpr std::uint16_t kDoublePrecision = 2;

void setPrecisionControl(std::uint16_t precision) {
  std::uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  word = static_cast<std::uint16_t>((word & ~0x0300U) | (static_cast<unsigned>(precision) << 8U));
  asm volatile("fldcw %0" : : "m"(word));
}
#endif

// Hides a constant from the compiler, so that the arithmetic below runs on
// the processor in its current mode instead of being folded at compile time.
float opaque(float x) {
  volatile float hidden = x;
  return hidden;
}

// (1 + 2^-24) + 2^-60 needs 61 bits. Kept, it lies above the halfway point
// between 1 and the next single; rounded to a 53-bit (double) or 24-bit
// significand it becomes that halfway point, which ties down to 1.
float precisionProbe() {
  return toSingle((widen(opaque(1)) + widen(opaque(0x1p-24f))) + widen(opaque(0x1p-60f)));
}

// 1 + 2^-30 lies below the halfway point between 1 and the next single: to
// nearest it is 1 in the extended format and in the processor's singles alike.
float roundingProbe() { return toSingle(widen(opaque(1)) + widen(opaque(0x1p-30f))); }
float singleRoundingProbe() { return opaque(1) + opaque(0x1p-30f); }

// The mode as the arithmetic shows it: a 64-bit significand, and rounding to
// nearest in the extended format and in the processor's own singles.
bool modeShows() {
  return sameSingle(precisionProbe(), 1 + 0x1p-23f) && sameSingle(roundingProbe(), 1) &&
         sameSingle(singleRoundingProbe(), 1);
}

// The processor's format depends on the mode; the software format must not.
constexpr bool kModeMatters = !ZEPRA_SOFT_EXTENDED;

class ArithmeticModeTest : public ::testing::Test {
 protected:
  void SetUp() override { setArithmeticMode(); }
  void TearDown() override { setArithmeticMode(); }
};

TEST_F(ArithmeticModeTest, SetModeShows) { EXPECT_TRUE(modeShows()); }

// The x87 precision control exists on x86 only.
#if defined(__x86_64__) || defined(__i386__)
TEST_F(ArithmeticModeTest, DoublePrecisionIsNoticedAndLosesTheProbe) {
  setPrecisionControl(kDoublePrecision);
  EXPECT_TRUE(sameSingle(precisionProbe(), kModeMatters ? 1 : 1 + 0x1p-23f));
  setArithmeticMode();
  EXPECT_TRUE(modeShows());
}

TEST_F(ArithmeticModeTest, SinglePrecisionChangesAWholeRun) {
  const auto expected = designOf(1, 0.5f, 20);
  setPrecisionControl(kSinglePrecision);
  const auto degraded = designOf(1, 0.5f, 20);
  setArithmeticMode();
  EXPECT_TRUE(modeShows());
  ASSERT_TRUE(expected.reported);
  EXPECT_EQ(degraded.figures != expected.figures, kModeMatters);
}
#endif

TEST_F(ArithmeticModeTest, AnotherRoundingIsNoticed) {
  // WebAssembly rounds to nearest, always: there is no other mode to set.
  std::fesetround(FE_UPWARD);
  if (std::fegetround() != FE_UPWARD) GTEST_SKIP() << "the rounding mode is fixed here";
  EXPECT_TRUE(sameSingle(singleRoundingProbe(), 1 + 0x1p-23f));
  EXPECT_TRUE(sameSingle(roundingProbe(), kModeMatters ? 1 + 0x1p-23f : 1));
  setArithmeticMode();
  EXPECT_TRUE(modeShows());
}

}  // namespace
}  // namespace zepra
