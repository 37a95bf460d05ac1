// Whole designs of the calculation's own functions against the exact
// reference, bit for bit and fault for fault: the progress calls, the state
// the layer search leaves, the ten report figures, or the fault with its
// operation and (in the searches and the finishing) its step line. The
// dialogue's side of the same runs is swept in tests/console.

#include <gtest/gtest.h>

#include "calc/arithmetic_mode.h"
#include "calc/step_gate.h"
#include "tests/support/calc_bits.h"
#include "tests/support/calc_design.h"
#include "tests/support/calc_reference.h"
#include "tests/support/calc_sweep.h"

namespace zepra {
namespace {

void expectSameRun(const testing::SweepAnswers& answers) {
  const auto [answerMh, wireMm, formMm] = answers;
  SCOPED_TRACE(::testing::Message() << describeSingle(answerMh) << " mH, " << describeSingle(wireMm)
                                    << " mm, " << describeSingle(formMm) << " mm");
  const reference::DesignOutcome expected = reference::runDesign(answerMh, wireMm, formMm);
  const reference::DesignOutcome actual = designOf(answerMh, wireMm, formMm);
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
    // The conversions and the report figures are steps of the dialogue.
    const bool dialogueStep =
        expected.faultLine < line::kLayerCountSet ||
        (expected.faultLine > line::kFinishResistance && expected.faultLine < line::kTurnBounds);
    EXPECT_EQ(actual.faultLine, dialogueStep ? 0 : expected.faultLine);
  }
}

class DesignSweepTest : public ::testing::Test {
 protected:
  void SetUp() override { setArithmeticMode(); }
};

TEST_F(DesignSweepTest, TabledAndBoundaryRunsMatchTheReference) {
  for (const auto& run : testing::boundaryRuns()) expectSameRun(run);
}

TEST_F(DesignSweepTest, RandomRunsMatchTheReference) {
  for (const auto& run : testing::randomTypedRuns(testing::kRandomSweepRuns)) {
    ASSERT_NO_FATAL_FAILURE(expectSameRun(run));
  }
}

TEST_F(DesignSweepTest, RandomBitPatternsMatchTheReference) {
  const auto any = [](float) { return true; };
  for (const auto& run : testing::randomBitPatternRuns(testing::kRandomSweepRuns / 3, any)) {
    ASSERT_NO_FATAL_FAILURE(expectSameRun(run));
  }
}

}  // namespace
}  // namespace zepra
