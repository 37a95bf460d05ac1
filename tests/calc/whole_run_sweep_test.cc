// Whole runs of the calculation against the exact reference, bit for bit and
// fault for fault: the progress calls, the state the layer search leaves, the
// ten report figures, or the fault with its operation and step line.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "calc/arithmetic_mode.h"
#include "tests/support/calc_bits.h"
#include "tests/support/calc_reference.h"
#include "tests/support/calc_whole_run.h"

namespace zepra {
namespace {

void expectSameRun(float answerMh, float wireMm, float formMm) {
  SCOPED_TRACE(::testing::Message() << describeSingle(answerMh) << " mH, " << describeSingle(wireMm)
                                    << " mm, " << describeSingle(formMm) << " mm");
  const reference::DesignOutcome expected = reference::runDesign(answerMh, wireMm, formMm);
  const reference::DesignOutcome actual = runCalculation(answerMh, wireMm, formMm);
  ASSERT_EQ(actual.layerCountsTried.size(), expected.layerCountsTried.size());
  for (std::size_t i = 0; i < actual.layerCountsTried.size(); ++i) {
    ASSERT_TRUE(sameSingle(actual.layerCountsTried[i], expected.layerCountsTried[i]));
  }
  EXPECT_TRUE(sameSingle(actual.layerCount, expected.layerCount));
  EXPECT_TRUE(sameSingle(actual.turnCount, expected.turnCount));
  EXPECT_TRUE(sameSingle(actual.windingLengthIn, expected.windingLengthIn));
  EXPECT_TRUE(sameSingle(actual.inductanceUh, expected.inductanceUh));
  EXPECT_EQ(actual.turnLimitHit, expected.turnLimitHit);
  ASSERT_EQ(actual.reported, expected.reported);
  ASSERT_EQ(actual.figures.size(), expected.figures.size());
  for (std::size_t i = 0; i < actual.figures.size(); ++i) {
    EXPECT_TRUE(sameSingle(actual.figures[i], expected.figures[i])) << "report item " << i;
  }
  ASSERT_EQ(actual.fault.has_value(), expected.fault.has_value());
  if (actual.fault) {
    EXPECT_EQ(actual.fault->kind, expected.fault->kind);
    EXPECT_EQ(actual.fault->operation, expected.fault->operation);
    EXPECT_EQ(actual.faultLine, expected.faultLine);
  }
}

class WholeRunSweepTest : public ::testing::Test {
 protected:
  void SetUp() override { setArithmeticMode(); }
};

TEST_F(WholeRunSweepTest, TabledAndBoundaryRunsMatchTheReference) {
  const float runs[][3] = {
      {1, 0.5f, 20},     {0.001f, 0.5f, 20}, {100, 1, 50},        {5000, 0.5f, 1},
      {0, 0.5f, 20},     {-1, 0.5f, 20},     {1, 0.5f, 0},        {1, 0.5f, -20},
      {10000, 0.5f, 20}, {1, -0.5f, 20},     {1, 0, 20},          {1, 0, 0},
      {5000, 0.5f, 50},  {1e36f, 0.5f, 20},  {3.4e35f, 0.5f, 20}, {1, 1e-40f, 20},
      {1, 0.5f, 1e-44f}, {1e-40f, 0.5f, 20}, {1, -6e20f, 20},     {1, 0.5f, 1e37f},
      {1, -0.5f, -20},   {-5, -1, -30},      {1, 0.5f, -1e37f},   {1e30f, 3, 1},
  };
  for (const auto& run : runs) expectSameRun(run[0], run[1], run[2]);
}

// Answers as people type them: a few significant digits over the useful
// range, now and then zero, negative or (where `farOut`) a million times too
// large. A wire far thicker than the range would make the layer search try
// hundreds of thousands of layer counts, too many for the reference.
float randomAnswer(std::mt19937& random, float low, float high, bool farOut) {
  std::uniform_real_distribution<float> exponent(std::log10(low), std::log10(high));
  const auto digits = static_cast<float>(std::uniform_int_distribution<int>(1, 4)(random));
  const float scale = std::pow(10.0f, digits);
  float x = std::round(std::pow(10.0f, exponent(random)) * scale / 10) / (scale / 10);
  switch (std::uniform_int_distribution<int>(0, 39)(random)) {
    case 0:
      return 0;
    case 1:
      return -x;
    case 2:
      return farOut ? x * 1e6f : x;
    default:
      return x;
  }
}

#if ZEPRA_LONG_SWEEPS
constexpr int kRandomRuns = 20000;
#else
constexpr int kRandomRuns = 1000;
#endif

TEST_F(WholeRunSweepTest, RandomRunsMatchTheReference) {
  std::mt19937 random(1988);
  for (int i = 0; i < kRandomRuns; ++i) {
    const float answerMh = randomAnswer(random, 1e-4f, 1e4f, true);
    const float wireMm = randomAnswer(random, 0.02f, 5, false);
    const float formMm = randomAnswer(random, 0.5f, 300, true);
    ASSERT_NO_FATAL_FAILURE(expectSameRun(answerMh, wireMm, formMm));
  }
}

TEST_F(WholeRunSweepTest, RandomBitPatternsMatchTheReference) {
  // Any finite singles, to reach the corners the typed answers miss; only a
  // wire thicker than 2 mm is drawn again (see randomAnswer).
  std::mt19937 random(4711);
  const auto single = [&](float highest) {
    for (;;) {
      const float x = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
      if (std::isfinite(x) && x <= highest) return x;
    }
  };
  const float any = std::numeric_limits<float>::max();
  for (int i = 0; i < kRandomRuns / 3; ++i) {
    ASSERT_NO_FATAL_FAILURE(expectSameRun(single(any), single(2), single(any)));
  }
}

}  // namespace
}  // namespace zepra
